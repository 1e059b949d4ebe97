export { default } from "../../../account/shortcuts/ShortcutsPage";
