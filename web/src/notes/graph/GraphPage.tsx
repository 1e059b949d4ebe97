/** The graph of linked notes. */
export function GraphPage() {
  return <h1>Graph</h1>;
}
