export default "/feedback";
