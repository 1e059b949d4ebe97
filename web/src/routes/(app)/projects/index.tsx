export { default } from "../../../projects/pages/ProjectsListPage";
