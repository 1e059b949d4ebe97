export { default } from "../../../projects/pages/ArchivedPage";
