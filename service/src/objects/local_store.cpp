/*
 * Keeps objects as files under a root folder and serves them over HTTP at addresses that carry
 * their own signature. upload_address and read_address sign the terms of a request, and verify
 * rebuilds the signature from the query before giving those terms back. An upload passes
 * body_plan, which names a temporary file, then serve and store_upload, which links that file to
 * its final path. A download passes serve and read, which names the file and range to send. A
 * ".type" file beside each object keeps its content type.
 */
#include "objects/local_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "core/crypto.h"
#include "objects/byte_range.h"
#include "objects/content_headers.h"

namespace qv::objects {

namespace fs = std::filesystem;

// The terms verify found signed in an address; store_upload and read go by these rather than by
// the request's own headers.
struct LocalStore::Signed {
  std::string method;  // "PUT" or "GET" (HEAD reads as GET)
  std::string key;
  std::int64_t expires = 0;  // Unix seconds
  std::uint64_t size = 0;    // uploads
  std::string type;
  std::string disposition;  // reads: "inline" or "attachment"
  std::string name;         // reads
};

namespace {

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Each field is length-prefixed, so no value (a file name may hold line
// breaks) can shift the boundary between two others.
std::string signature(std::string_view key, std::initializer_list<std::string_view> fields) {
  // The fields "ab" and "c" give "2:ab1:c", while "a" and "bc" give "1:a2:bc".
  std::string payload;
  for (const auto f : fields) {
    payload += std::to_string(f.size());
    payload += ':';
    payload += f;
  }
  return crypto::base64url(crypto::hmac_sha256(key, payload));
}

template <class Int>
bool parse_int(std::string_view text, Int& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && ptr == text.data() + text.size() && !text.empty();
}

std::string lower_trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  std::string out(v);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Writes `text` to `path` through a temporary file, so readers never see it half-written.
void write_small_file(const fs::path& path, const std::string& text) {
  const auto partial = fs::path(path.string() + ".part");
  {
    std::ofstream out(partial, std::ios::trunc | std::ios::binary);
    out << text;
    if (!out) throw StoreUnavailable("cannot write " + partial.string());
  }
  fs::rename(partial, path);
}

bool flush_to_disk(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

LocalStore::LocalStore(Config config) : config_(std::move(config)) {
  fs::create_directories(config_.root / "incoming");
  // Temporary files of uploads that were cut off by a restart.
  std::error_code ec;
  // A folder that cannot be opened gives an empty loop, and a file that cannot be removed is left.
  // This must run before uploads are accepted, and with no other store on the same root, as files
  // still in use would be removed too.
  for (const auto& entry : fs::directory_iterator(config_.root / "incoming", ec)) {
    fs::remove(entry.path(), ec);
  }
}

// The first two characters of the key name a subfolder: a key starting with "ab" lies in root/ab.
// The key becomes part of a path, so callers must have passed it through is_object_key, directly
// or through verify.
fs::path LocalStore::object_path(std::string_view key) const {
  return config_.root / std::string(key.substr(0, 2)) / std::string(key);
}

UploadAddress LocalStore::upload_address(std::string_view key, std::uint64_t size,
                                         std::string_view content_type,
                                         std::chrono::seconds valid_for) {
  const auto expires = std::to_string(unix_now() + valid_for.count());
  const auto size_text = std::to_string(size);
  const auto type = served_type(content_type);
  // verify must list the same fields in the same order, or the address is refused. Numbers are
  // signed as text, and verify signs the text it received rather than the parsed value.
  const auto sig = signature(config_.signing_key, {"PUT", key, expires, size_text, type});
  UploadAddress a;
  a.url = config_.public_origin + std::string(kPathPrefix) + std::string(key) + "?exp=" + expires +
          "&size=" + size_text + "&type=" + uri_encode(type) + "&sig=" + sig;
  a.headers.push_back({"Content-Type", type});
  return a;
}

std::string LocalStore::read_address(std::string_view key, const ReadOptions& options,
                                     std::chrono::seconds valid_for) {
  const auto expires = std::to_string(unix_now() + valid_for.count());
  const auto type = served_type(options.content_type);
  const std::string disposition =
      options.download || !may_show_inline(type) ? "attachment" : "inline";
  // The signature covers the plain type and name, while the address carries them percent-encoded,
  // so verify relies on query_param giving them back decoded.
  const auto sig =
      signature(config_.signing_key, {"GET", key, expires, type, disposition, options.file_name});
  return config_.public_origin + std::string(kPathPrefix) + std::string(key) + "?exp=" + expires +
         "&type=" + uri_encode(type) + "&disp=" + disposition +
         "&name=" + uri_encode(options.file_name) + "&sig=" + sig;
}

std::optional<StoredObject> LocalStore::stat(std::string_view key) {
  if (!is_object_key(key)) return std::nullopt;
  const auto path = object_path(key);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  StoredObject o;
  o.size = size;
  std::ifstream type(path.string() + ".type", std::ios::binary);
  std::getline(type, o.content_type);
  return o;
}

void LocalStore::remove(std::string_view key) {
  if (!is_object_key(key)) return;
  const auto path = object_path(key);
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) throw StoreUnavailable("cannot remove " + path.string() + ": " + ec.message());
  // An error here is ignored: stat and both reads look for the object itself, so a type file alone
  // is not taken for one.
  fs::remove(path.string() + ".type", ec);
}

void LocalStore::put(std::string_view key, const fs::path& path, std::string_view content_type) {
  if (!is_object_key(key)) throw std::invalid_argument("not an object key");
  const auto target = object_path(key);
  fs::create_directories(target.parent_path());
  // The bytes are flushed before the object gets its name, and the type is written before it too,
  // so an object that can be seen already has both.
  if (!flush_to_disk(path)) throw StoreUnavailable("cannot flush " + path.string());
  write_small_file(target.string() + ".type", served_type(content_type));
  std::error_code ec;
  // Unlike the link in store_upload, this replaces an object already stored under the key.
  fs::rename(path, target, ec);
  if (ec == std::errc::cross_device_link) {  // another file system: copy, then drop the source
    const auto partial = fs::path(target.string() + ".part");
    fs::copy_file(path, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec && !flush_to_disk(partial)) ec = std::make_error_code(std::errc::io_error);
    if (!ec) fs::rename(partial, target, ec);
    if (!ec) fs::remove(path, ec);
  }
  if (ec) throw StoreUnavailable("cannot store " + target.string() + ": " + ec.message());
}

bool LocalStore::read(std::string_view key,
                      const std::function<void(std::string_view bytes)>& sink) {
  if (!is_object_key(key)) return false;
  // Once open, the bytes stay readable even if the object is removed meanwhile.
  std::ifstream in(object_path(key), std::ios::binary);
  if (!in) return false;
  std::string buffer(256 * 1024, '\0');
  // The last read may stop short and end the loop, yet gcount still counts its bytes: an object of
  // 300 KiB reaches the sink as 256 KiB, then 44 KiB.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = in.gcount();
    // The view points into the buffer the next read overwrites, so the sink must use or copy the
    // bytes before it returns.
    if (n > 0) sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  // Reaching the end sets eofbit and failbit but not badbit, so only a real read error throws; the
  // sink may already have had part of the object.
  if (in.bad()) throw StoreUnavailable("cannot read an object");
  return true;
}

std::optional<LocalStore::Signed> LocalStore::verify(const http::Request& request,
                                                     std::string& why) const {
  Signed s;
  s.method = request.method == "HEAD" ? "GET" : request.method;
  // The path must begin with kPathPrefix: that many characters are cut off unchecked, and substr
  // throws on a shorter path.
  s.key = request.path.substr(kPathPrefix.size());
  why = "This address is not valid.";
  if (!is_object_key(s.key)) return std::nullopt;
  const auto exp = request.query_param("exp");
  const auto sig = request.query_param("sig");
  const auto type = request.query_param("type");
  if (!exp || !sig || !type || !parse_int(*exp, s.expires)) return std::nullopt;
  s.type = *type;
  std::string expected;
  if (s.method == "PUT") {
    const auto size = request.query_param("size");
    if (!size || !parse_int(*size, s.size)) return std::nullopt;
    expected = signature(config_.signing_key, {"PUT", s.key, *exp, *size, s.type});
  } else if (s.method == "GET") {
    const auto disp = request.query_param("disp");
    const auto name = request.query_param("name");
    if (!disp || !name) return std::nullopt;
    s.disposition = *disp;
    s.name = *name;
    expected = signature(config_.signing_key, {"GET", s.key, *exp, s.type, s.disposition, s.name});
  } else {
    return std::nullopt;
  }
  if (!crypto::constant_time_equal(*sig, expected)) return std::nullopt;
  // Checked after the signature, so an altered expiry reads as a bad address.
  if (unix_now() >= s.expires) {
    // The expiry second itself is already too late: with expires at 1000, second 999 passes and
    // second 1000 does not.
    why = "This address has expired.";
    return std::nullopt;
  }
  return s;
}

// An origin that is not listed gets no header, and the browser then keeps the response from the
// page's script; this function does not stop the request itself.
void LocalStore::allow_origin(const http::Request& request, http::Response& response) const {
  const auto origin = request.header("origin");
  if (origin.empty()) return;
  for (const auto& allowed : config_.cors_origins) {
    if (!allowed.empty() && origin == allowed) {
      response.header("access-control-allow-origin", allowed);
      response.header("vary", "Origin");
      return;
    }
  }
}

http::Response LocalStore::refused(int status, std::string detail,
                                   const http::Request& request) const {
  const char* code = status == 416   ? "range_not_satisfiable"
                     : status == 403 ? "forbidden"
                     : status == 404 ? "not_found"
                     : status == 409 ? "conflict"
                     : status == 405 ? "method_not_allowed"
                                     : "invalid";
  auto r = http::Response::json(
      status, boost::json::object{{"status", status}, {"code", code}, {"detail", detail}});
  // This relies on Response::json putting the content type first among the headers.
  r.headers.front().second = "application/problem+json";
  r.header("cache-control", "no-store");
  // Refusals carry the origin header too, so a page from an allowed origin can read the reason.
  allow_origin(request, r);
  return r;
}

http::Response LocalStore::preflight(const http::Request& request) const {
  http::Response r;
  r.status = 204;
  allow_origin(request, r);
  if (r.find_header("access-control-allow-origin").empty()) {
    return refused(403, "Cross-origin requests from this origin are not allowed.", request);
  }
  r.header("access-control-allow-methods", "GET, HEAD, PUT");
  r.header("access-control-allow-headers", "Content-Type");
  r.header("access-control-max-age", "600");
  r.header("cache-control", "no-store");
  return r;
}

http::BodyPlan LocalStore::body_plan(const http::Request& head) const {
  http::BodyPlan plan;
  if (head.method != "PUT") return plan;  // nothing else carries a body here
  std::string why;
  const auto s = verify(head, why);
  if (!s) {
    plan.refuse = refused(403, why, head);
    return plan;
  }
  if (lower_trimmed(head.header("content-type")) != s->type) {
    plan.refuse = refused(403, "The content type is not the one this address was made for.", head);
    return plan;
  }
  const auto length = head.header("content-length");
  std::uint64_t declared = 0;
  // A missing Content-Length passes here; the limit below and the size check in store_upload still
  // apply.
  if (!length.empty() && (!parse_int(length, declared) || declared != s->size)) {
    plan.refuse = refused(403, "The size is not the one this address was made for.", head);
    return plan;
  }
  std::error_code ec;
  // An early answer that can spare the transfer. Two uploads may both pass it, and the link in
  // store_upload then settles which one wins.
  if (fs::exists(object_path(s->key), ec)) {
    plan.refuse = refused(409, "This object has been uploaded already.", head);
    return plan;
  }
  plan.limit = s->size;
  // A fresh name keeps uploads racing to one key apart. The file lies under the store's root
  // because link() cannot cross file systems.
  plan.file = config_.root / "incoming" / (crypto::uuid_v4() + ".part");
  return plan;
}

http::Response LocalStore::serve(http::Request& request) const {
  if (request.method == "OPTIONS") return preflight(request);
  if (request.method != "PUT" && request.method != "GET" && request.method != "HEAD") {
    auto r = refused(405, "This address answers GET and PUT.", request);
    r.header("allow", "GET, HEAD, PUT");
    return r;
  }
  std::string why;
  // Uploads are verified a second time, so an address that expires while the body is coming in is
  // refused. For GET and HEAD this is the only check.
  const auto s = verify(request, why);
  if (!s) return refused(403, why, request);
  // When set, is_live overrules the disk: a key it does not know gives 404 even if the file
  // exists. It applies to uploads too, so a key must be live before its bytes arrive.
  if (config_.is_live && !config_.is_live(s->key)) {
    return refused(404, "There is no such object.", request);
  }
  return request.method == "PUT" ? store_upload(request, *s) : read(request, *s);
}

http::Response LocalStore::store_upload(const http::Request& request, const Signed& s) const {
  if (request.body_file.empty()) return refused(400, "The upload has no body.", request);
  std::error_code ec;
  // On failure file_size sets ec and returns the largest value of its type, so an unreadable file
  // is refused as well.
  if (fs::file_size(request.body_file, ec) != s.size || ec) {
    return refused(403, "The size is not the one this address was made for.", request);
  }
  const auto path = object_path(s.key);
  fs::create_directories(path.parent_path());
  // The same order as in put: bytes on disk, then the type, then the name that makes the object
  // visible.
  if (!flush_to_disk(request.body_file)) throw StoreUnavailable("cannot flush the upload");
  write_small_file(path.string() + ".type", s.type);
  // link() never replaces: of two uploads racing to one key, one wins. The
  // server removes the temporary name afterwards.
  if (::link(request.body_file.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) return refused(409, "This object has been uploaded already.", request);
    throw StoreUnavailable("cannot store the upload: " + std::string(std::strerror(errno)));
  }
  http::Response r;
  r.status = 200;
  r.header("cache-control", "no-store");
  allow_origin(request, r);
  return r;
}

http::Response LocalStore::read(const http::Request& request, const Signed& s) const {
  const auto path = object_path(s.key);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return refused(404, "There is no such object.", request);
  // The type is tested again, so an address signed as inline for a type that has since left the
  // list is served as an attachment.
  const bool show_inline = s.disposition == "inline" && may_show_inline(s.type);
  http::Response r;
  r.status = 200;
  r.file = path;
  r.header("accept-ranges", "bytes");
  // A validator in If-Range is never ours to match: such requests get it all.
  if (request.header("if-range").empty()) {
    const auto range = parse_byte_range(request.header("range"), size);
    if (range.kind == ByteRange::Kind::unsatisfiable) {
      auto refusal = refused(416, "The range is outside the object.", request);
      refusal.header("content-range", "bytes */" + std::to_string(size));
      return refusal;
    }
    if (range.kind == ByteRange::Kind::part) {
      r.status = 206;
      r.file_offset = range.offset;
      r.file_length = range.length;
      // The last position is inclusive, hence the - 1: with size 1000, "bytes=900-" has offset 900
      // and length 100 and gives "bytes 900-999/1000".
      r.header("content-range", "bytes " + std::to_string(range.offset) + "-" +
                                    std::to_string(range.offset + range.length - 1) + "/" +
                                    std::to_string(size));
    }
  }
  r.header("content-type", s.type);
  r.header("content-disposition", content_disposition(!show_inline, s.name));
  r.header("x-content-type-options", "nosniff");
  // Whatever the bytes are, they run nothing on this origin; PDF viewers
  // need plugins, which a sandbox would block.
  r.header("content-security-policy", s.type == "application/pdf" && show_inline
                                          ? "default-src 'none'; object-src 'self'"
                                          : "default-src 'none'; img-src 'self'; media-src "
                                            "'self'; style-src 'unsafe-inline'; sandbox");
  // The browser may reuse the bytes for five minutes, even after the address expires or the object
  // is removed.
  r.header("cache-control", "private, max-age=300");
  allow_origin(request, r);
  return r;
}

}  // namespace qv::objects
