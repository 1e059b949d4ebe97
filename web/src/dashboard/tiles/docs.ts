export default "/docs";
