/** Any other staff address: "Page not found", for staff and everyone else alike. */
export default function AdminMissingPage() {
  return (
    <div class="page narrow">
      <h1>Page not found</h1>
      <p>That page does not exist. Check the address.</p>
      <a class="button primary" href="/">
        Back home
      </a>
    </div>
  );
}
