export { default } from "../../../projects/pages/CardFormPage";
