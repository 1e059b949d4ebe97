export default "/schedule";
