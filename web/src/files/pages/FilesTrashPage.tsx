/** Trashed files and folders. */
export function FilesTrashPage() {
  return <h1>Trash</h1>;
}
