export default "/flashcards";
