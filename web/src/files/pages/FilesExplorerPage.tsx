/** The file explorer for the top level or one folder. */
export function FilesExplorerPage(props: { folderId?: string }) {
  return <h1>Files{props.folderId ? "" : ""}</h1>;
}
