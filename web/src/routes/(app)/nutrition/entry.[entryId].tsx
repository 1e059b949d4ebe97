export { default } from "../../../nutrition/pages/EntryPage";
