/*
 * Answers requests for the web client from a directory on disk. serve() maps the URL path to a
 * file with resolve_under, reads the whole file into the response body, and chooses the content
 * type by file name and the caching by path. A path with no readable file falls back to
 * index.html, except under /assets/, where it gets a 404. shell() reads index.html afresh on each
 * call and derives the content security policy from those same bytes, so the page and its script
 * hashes agree.
 */
#include "http/static_files.h"

#include <fstream>
#include <sstream>

#include "core/crypto.h"

namespace qv::http {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives nullopt, while an empty file gives an empty string, so
// callers can tell the two apart.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string content_type_for(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/markdown; charset=utf-8"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
  };
  // The comparison is case-sensitive, so "a.PNG" falls through to application/octet-stream. The
  // order of the table does not matter, because no entry is the tail of another: "app.mjs" does
  // not end in ".js".
  for (const auto& [ext, type] : kTypes) {
    if (ends_with(name, ext)) return std::string(type);
  }
  return "application/octet-stream";
}

// Decoding comes first so that the checks below see real characters rather than escapes. The path
// is then rebuilt segment by segment, and links on disk are resolved last. The result need not
// exist; serve() tests for that.
std::optional<fs::path> resolve_under(const fs::path& root, std::string_view request_path) {
  std::string decoded;
  if (!percent_decode(request_path, decoded, false)) return std::nullopt;
  if (decoded.empty() || decoded.front() != '/') return std::nullopt;
  // A NUL would cut the name short at the system call, and a backslash is a path separator on some
  // platforms.
  if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  fs::path relative;
  std::string_view rest(decoded);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const auto seg = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // Doubled and trailing slashes are dropped: "/a//b/" becomes a/b, while "/" leaves nothing and
    // is refused after the loop.
    if (seg.empty()) continue;
    if (seg == "." || seg == ".." || seg.front() == '.') return std::nullopt;  // no dot files
    relative /= std::string(seg);
  }
  if (relative.empty()) return std::nullopt;
  std::error_code ec;
  const auto candidate = fs::weakly_canonical(root / relative, ec);
  const auto base = fs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  // The added slash keeps a sibling directory from matching: with the root /srv/web, the path
  // /srv/web-old/x starts with "/srv/web" but not with "/srv/web/".
  const auto base_text = base.string() + "/";
  if (candidate.string().rfind(base_text, 0) != 0) return std::nullopt;  // a link out of the root
  return candidate;
}

std::string WebRoot::shell_policy(std::string_view html, std::string_view image_origins) {
  // Hash every inline <script> (one without a src attribute).
  std::string hashes;
  std::size_t pos = 0;
  while ((pos = html.find("<script", pos)) != std::string_view::npos) {
    const auto tag_end = html.find('>', pos);
    // An unclosed tag or element ends the scan; hashes found so far are still used.
    if (tag_end == std::string_view::npos) break;
    const auto tag = html.substr(pos, tag_end - pos);
    const auto close = html.find("</script>", tag_end);
    if (close == std::string_view::npos) break;
    if (tag.find(" src=") == std::string_view::npos) {
      // For "<script>x</script>" at position 0, tag_end is 7 and close is 9, so the body is one
      // character taken from position 8.
      const auto body = html.substr(tag_end + 1, close - tag_end - 1);
      // Browsers hash the exact text between the tags, whitespace included, so the page must be
      // sent unchanged after this.
      const auto b64 = crypto::base64(crypto::sha256(body));
      hashes += " 'sha256-" + b64 + "'";
    }
    // 9 is the length of "</script>". Resuming behind it keeps a "<script" inside a script's own
    // text from being read as a new tag.
    pos = close + 9;
  }
  return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" + hashes +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:" +
         (image_origins.empty() ? std::string() : " " + std::string(image_origins)) +
         "; font-src 'self' data:; "
         "connect-src 'self'; worker-src 'self' blob:; manifest-src 'self'; media-src 'self' "
         "data: blob:; object-src 'none'; base-uri 'self'; form-action 'self'; "
         "frame-ancestors 'none'";
}

WebRoot::WebRoot(fs::path root, std::string image_origins)
    : root_(std::move(root)), image_origins_(std::move(image_origins)) {}

Response WebRoot::shell() const {
  const auto html = read_file(root_ / "index.html");
  Response r;
  if (!html) {
    r.status = 503;
    r.header("content-type", "text/plain; charset=utf-8");
    // Without no-store a cache could keep showing this notice after the client is built.
    r.header("cache-control", "no-store");
    r.body = "The web client has not been built. Run the build, then reload.\n";
    return r;
  }
  r.header("content-type", "text/html; charset=utf-8");
  // no-cache allows storing the page but requires a check with the server before reuse, so a new
  // build is noticed on the next load.
  r.header("cache-control", "no-cache");
  r.header("content-security-policy", shell_policy(*html, image_origins_));
  r.body = *html;
  return r;
}

Response WebRoot::serve(const Request& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    Response r;
    r.status = 405;
    r.header("allow", "GET, HEAD");
    r.header("content-type", "text/plain; charset=utf-8");
    r.body = "Method Not Allowed\n";
    return r;
  }
  const bool asset = request.path.rfind("/assets/", 0) == 0;
  // Both names go through shell() because the plain file branch below would not attach the policy
  // with the script hashes.
  if (request.path == "/" || request.path == "/index.html") return shell();
  const auto file = resolve_under(root_, request.path);
  std::error_code ec;
  // The error_code overload reports a file system error as false instead of throwing out of the
  // handler.
  if (file && fs::is_regular_file(*file, ec)) {
    // If the file vanishes or cannot be opened after the check above, control drops to the same
    // fallbacks as for a missing file.
    if (auto data = read_file(*file)) {
      Response r;
      const auto name = file->filename().string();
      r.header("content-type", content_type_for(name));
      if (asset) {
        // 31536000 seconds is 365 days. Reuse without asking again relies on a changed file
        // getting a new name.
        r.header("cache-control", "public, max-age=31536000, immutable");
      } else if (request.path == "/sw.js" || request.path == "/manifest.webmanifest") {
        r.header("cache-control", "no-cache");
      } else if (request.path == "/diagram-frame.html") {
        // The diagram renderer: framed by the app's own pages only, always
        // sandboxed (an opaque origin, scripts but nothing else), loading
        // only its own script and reaching nothing on the network.
        r.header("cache-control", "no-cache");
        r.header("content-security-policy",
                 "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; img-src data:; "
                 "font-src 'self' data:; frame-ancestors 'self'; sandbox allow-scripts");
        r.header("x-frame-options", "SAMEORIGIN");
      } else if (ends_with(name, ".html")) {
        // Other HTML pages outside /assets/ are answered with index.html; the data just read is
        // discarded.
        return shell();
      } else {
        r.header("cache-control", "public, max-age=3600");
      }
      // Scripts keep no policy of their own: workers take theirs from it. An
      // image opened directly (an SVG) runs nothing.
      if (ends_with(name, ".svg")) {
        // This test stands apart from the caching branches so that an SVG under /assets/ gets the
        // policy too.
        r.header("content-security-policy",
                 "default-src 'none'; style-src 'unsafe-inline'; sandbox");
      }
      r.body = std::move(*data);
      return r;
    }
  }
  if (asset) {
    // A missing chunk must fail as a chunk, never parse the shell as a script.
    Response r;
    r.status = 404;
    r.header("content-type", "text/plain; charset=utf-8");
    r.header("cache-control", "no-store");
    r.body = "Not Found\n";
    return r;
  }
  return shell();
}

}  // namespace qv::http
