export default "/goals";
