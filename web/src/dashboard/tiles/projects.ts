export default "/projects";
