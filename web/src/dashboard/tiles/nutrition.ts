export default "/nutrition";
