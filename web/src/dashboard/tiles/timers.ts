export default "/timers";
