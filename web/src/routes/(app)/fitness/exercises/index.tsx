export { default } from "../../../../fitness/pages/LibraryPage";
