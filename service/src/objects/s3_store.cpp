/*
 * Talks to an S3-compatible store in two ways: it signs addresses locally for a browser to use,
 * with no network traffic, and it makes its own signed requests through libcurl. Both start from a
 * target that holds the method, host and path, and the path that was signed is also the one put
 * into the URL. Size and type lookups and deletions share one request helper, while storing and
 * streaming whole files set up their own transfers. Each request gets a fresh curl handle, so
 * nothing carries over between calls. Failed transfers and unexpected statuses surface as
 * StoreUnavailable.
 */
#include "objects/s3_store.h"

#include <curl/curl.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/crypto.h"
#include "objects/content_headers.h"

namespace qv::objects {

namespace {

// Lets unique_ptr free the handle on every way out, including the throws after a failed transfer.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// libcurl calls this once per header line; `user` points to the pair built in call(), size first
// and type second. "Content-Length: 42\r\n" becomes the name "content-length" and the value "42",
// and 42 is stored. Names are lowered because HTTP header names are case-insensitive.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<std::pair<std::uint64_t*, std::string*>*>(user);
  std::string_view line(data, size * count);
  const auto colon = line.find(':');
  // The status line and the blank line that ends the headers normally have no colon and fall
  // through.
  if (colon != std::string_view::npos) {
    const auto name = lower(line.substr(0, colon));
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.remove_suffix(1);
    if (name == "content-length") {
      // A value that is not a number leaves the size as it was, which is 0 from Answer's
      // initializer.
      std::from_chars(value.data(), value.data() + value.size(), *answer->first);
    } else if (name == "content-type") {
      *answer->second = std::string(value);
    }
  }
  // Any other return value would make libcurl abort the transfer.
  return size * count;
}

// Swallows response bodies; without a write callback libcurl would print them to stdout.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// The payload hash signed for requests that send no body: those made by call() and read().
const std::string kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

}  // namespace

S3Store::S3Store(Config config) : config_(std::move(config)) {
  // A reference, so trimming the slashes changes config_.endpoint itself. Later code appends a
  // path that begins with "/", and a leftover slash would double it.
  auto& e = config_.endpoint;
  while (!e.empty() && e.back() == '/') e.pop_back();
  const auto scheme_end = e.find("://");
  if (scheme_end == std::string::npos ||
      (e.substr(0, scheme_end) != "http" && e.substr(0, scheme_end) != "https")) {
    throw std::invalid_argument("the S3 endpoint must be an http:// or https:// address");
  }
  host_ = e.substr(scheme_end + 3);
  if (host_.empty() || host_.find('/') != std::string::npos) {
    throw std::invalid_argument("the S3 endpoint must be an origin without a path");
  }
  if (config_.bucket.empty()) throw std::invalid_argument("the S3 bucket is not set");
}

sigv4::Target S3Store::target(std::string method, std::string_view key) const {
  sigv4::Target t;
  t.method = std::move(method);
  t.host = host_;
  // Path-style address: bucket "files" gives "/files/<key>". Callers reuse t.path for the URL, so
  // signature and request cannot drift apart.
  t.path = "/" + uri_encode(config_.bucket) + "/" + uri_encode(key, true);
  return t;
}

UploadAddress S3Store::upload_address(std::string_view key, std::uint64_t size,
                                      std::string_view content_type,
                                      std::chrono::seconds valid_for) {
  if (!is_object_key(key)) throw std::invalid_argument("not an object key");
  auto t = target("PUT", key);
  // The same normalized type is signed and handed back for the browser to send; a differing
  // Content-Type would not match the signature.
  const auto type = served_type(content_type);
  // Both are signed: the store refuses a body of another size or type.
  t.headers = {{"content-length", std::to_string(size)}, {"content-type", type}};
  UploadAddress a;
  a.url =
      config_.endpoint + t.path + "?" +
      sigv4::presigned_query(config_.credentials, t, std::chrono::system_clock::now(), valid_for);
  // Content-Length is signed but not listed here, because browsers set it themselves and do not
  // let a page do so.
  a.headers.push_back({"Content-Type", type});
  return a;
}

std::string S3Store::read_address(std::string_view key, const ReadOptions& options,
                                  std::chrono::seconds valid_for) {
  if (!is_object_key(key)) throw std::invalid_argument("not an object key");
  auto t = target("GET", key);
  const auto type = served_type(options.content_type);
  // A type that may not be shown inline becomes an attachment even when no download was asked for.
  const bool attachment = options.download || !may_show_inline(type);
  // These have to be in the target before presigned_query runs, so that the signature covers them.
  t.query = {{"response-content-type", type},
             {"response-content-disposition", content_disposition(attachment, options.file_name)}};
  return config_.endpoint + t.path + "?" +
         sigv4::presigned_query(config_.credentials, t, std::chrono::system_clock::now(),
                                valid_for);
}

// Sends one request without a body and returns whatever status came back. An HTTP error such as
// 403 is not a curl failure here, so callers must judge the status themselves.
S3Store::Answer S3Store::call(const sigv4::Target& t) const {
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw StoreUnavailable("libcurl could not start");
  const auto headers =
      sigv4::signed_headers(config_.credentials, t, kEmptySha256, std::chrono::system_clock::now());
  curl_slist* list = nullptr;
  for (const auto& [k, v] : headers) list = curl_slist_append(list, (k + ": " + v).c_str());
  // libcurl does not copy the header list, so it must stay alive until the transfer has finished.
  std::unique_ptr<curl_slist, SlistDeleter> owned(list);
  const auto url = config_.endpoint + t.path;
  Answer answer;
  // Points into `answer`, which on_header fills while curl_easy_perform runs.
  std::pair<std::uint64_t*, std::string*> sink{&answer.content_length, &answer.content_type};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 5L);
  // Limits the whole exchange to 20 seconds. put() and read() set only a connect timeout, as their
  // duration grows with the file.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 20L);
  // Keeps libcurl from using signals for timeouts, which is unsuitable in a multi-threaded
  // process.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  if (t.method == "HEAD") {
    // A HEAD answer can announce a Content-Length without sending a body; NOBODY stops libcurl
    // from waiting for those bytes.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, t.method.c_str());
  }
  const auto rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) {
    throw StoreUnavailable(std::string("the object store did not answer: ") +
                           curl_easy_strerror(rc));
  }
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

std::optional<StoredObject> S3Store::stat(std::string_view key) {
  if (!is_object_key(key)) return std::nullopt;
  const auto answer = call(target("HEAD", key));
  // Only 404 means the object is absent. A 403 or 503 throws instead, so an outage is not mistaken
  // for a missing file.
  if (answer.status == 404) return std::nullopt;
  if (answer.status != 200) {
    throw StoreUnavailable("the object store answered " + std::to_string(answer.status));
  }
  return StoredObject{answer.content_length, answer.content_type};
}

void S3Store::remove(std::string_view key) {
  if (!is_object_key(key)) return;
  const auto answer = call(target("DELETE", key));
  // 404 counts as success, which makes a repeated removal harmless.
  if (answer.status != 204 && answer.status != 200 && answer.status != 404) {
    throw StoreUnavailable("the object store answered " + std::to_string(answer.status));
  }
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct ReadSink {
  CURL* curl;
  const std::function<void(std::string_view)>* sink;
  bool delivering = false;  // only a 200's body reaches the sink
};

// Checks the status when the first body bytes arrive, since it is known by then, and remembers a
// 200 for later chunks. An error body is consumed but dropped, so the transfer still ends normally
// and read() can look at the status.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<ReadSink*>(user);
  if (!r->delivering) {
    long status = 0;
    curl_easy_getinfo(r->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return size * count;
    r->delivering = true;
  }
  (*r->sink)(std::string_view(data, size * count));
  return size * count;
}

}  // namespace

// One PUT of the whole file (the store takes up to 5 GB so); the payload is
// not hashed (UNSIGNED-PAYLOAD), the transport's TLS guards it.
void S3Store::put(std::string_view key, const std::filesystem::path& path,
                  std::string_view content_type) {
  if (!is_object_key(key)) throw std::invalid_argument("not an object key");
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw StoreUnavailable("cannot read " + path.string());
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw StoreUnavailable("cannot open " + path.string());
  auto t = target("PUT", key);
  t.headers = {{"content-type", served_type(content_type)}};
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw StoreUnavailable("libcurl could not start");
  auto headers = sigv4::signed_headers(config_.credentials, t, "UNSIGNED-PAYLOAD",
                                       std::chrono::system_clock::now());
  // The type is part of the signed target and must also travel as a real header with the same
  // value.
  headers.emplace_back("content-type", served_type(content_type));
  curl_slist* list = nullptr;
  for (const auto& [k, v] : headers) list = curl_slist_append(list, (k + ": " + v).c_str());
  std::unique_ptr<curl_slist, SlistDeleter> owned(list);
  const auto url = config_.endpoint + t.path;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
  // With no read callback set, libcurl reads the upload from this FILE* with fread, so the file
  // must stay open until the transfer ends.
  curl_easy_setopt(curl.get(), CURLOPT_READDATA, file.get());
  curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  const auto rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) {
    throw StoreUnavailable(std::string("the object store did not answer: ") +
                           curl_easy_strerror(rc));
  }
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // Throwing here, or at any earlier point, leaves the file at `path`, so the caller still has the
  // bytes.
  if (status != 200) throw StoreUnavailable("the object store answered " + std::to_string(status));
  // Closes the file before deleting it. A failed deletion is ignored because the object is already
  // stored.
  file.reset();
  std::filesystem::remove(path, ec);
}

// An empty object returns true without the sink being called. If the transfer breaks midway this
// throws, and the sink may already hold part of the bytes.
bool S3Store::read(std::string_view key, const std::function<void(std::string_view)>& sink) {
  if (!is_object_key(key)) return false;
  const auto t = target("GET", key);
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw StoreUnavailable("libcurl could not start");
  const auto headers =
      sigv4::signed_headers(config_.credentials, t, kEmptySha256, std::chrono::system_clock::now());
  curl_slist* list = nullptr;
  for (const auto& [k, v] : headers) list = curl_slist_append(list, (k + ": " + v).c_str());
  std::unique_ptr<curl_slist, SlistDeleter> owned(list);
  const auto url = config_.endpoint + t.path;
  ReadSink r{curl.get(), &sink};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  const auto rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) {
    throw StoreUnavailable(std::string("the object store did not answer: ") +
                           curl_easy_strerror(rc));
  }
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // Nothing has reached the sink at this point, because on_body passes on only the body of a 200.
  if (status == 404) return false;
  if (status != 200) throw StoreUnavailable("the object store answered " + std::to_string(status));
  return true;
}

}  // namespace qv::objects
