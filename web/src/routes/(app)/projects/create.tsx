export { default } from "../../../projects/pages/ProjectCreatePage";
