export { default } from "../../../timers/pages/PresetFormPage";
