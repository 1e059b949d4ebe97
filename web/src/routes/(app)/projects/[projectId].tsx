export { default } from "../../../projects/pages/BoardPage";
