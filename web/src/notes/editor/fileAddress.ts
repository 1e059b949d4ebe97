/** Uploaded images in notes use the files area's memo of short-lived addresses. */
export { fileAddress } from "../../files/addresses";
