export default "/notes";
