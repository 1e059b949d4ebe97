export { default } from "../../../projects/pages/ProjectSettingsPage";
