export default "/diagrams";
