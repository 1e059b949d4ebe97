/** The uploads panel, shown in the application layout while the upload queue has tasks. */
export function UploadsPanel() {
  return null;
}
