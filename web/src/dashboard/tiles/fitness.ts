export default "/fitness";
