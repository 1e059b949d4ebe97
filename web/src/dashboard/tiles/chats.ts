export default "/chats";
