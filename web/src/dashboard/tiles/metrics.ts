export default "/metrics";
