export default "/files";
