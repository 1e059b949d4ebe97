/*
 * Performs a single blocking GET with libcurl and gathers the whole body in memory. The transfer
 * hands each received chunk to a callback that appends it to a sink living on the caller's stack
 * and stops the transfer at the size cap. An HTTP error status is not a failure here: it comes
 * back in the response for the caller to judge.
 */
#include "updates/https_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace qv::updates {

namespace {

struct Sink {
  std::string body;
  std::size_t max_bytes;
  bool too_large = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t bytes = size * count;
  // The cap is checked before appending, so the body never exceeds it. With a cap of 1048576 and
  // 1048000 bytes held, a chunk of 576 fits and one of 577 is refused.
  if (sink->body.size() + bytes > sink->max_bytes) {
    sink->too_large = true;
    // Returning fewer bytes than were offered makes curl abort the transfer.
    return 0;
  }
  sink->body.append(data, bytes);
  return bytes;
}

}  // namespace

FetchResponse fetch(const std::string& url, const FetchOptions& options) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw std::runtime_error("could not start an HTTP request");
  CURL* h = curl.get();
  std::string accept = "Accept: " + std::string(options.accept);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, accept.c_str()), curl_slist_free_all);
  Sink sink{{}, options.max_bytes};
  char error[CURL_ERROR_SIZE] = {0};
  const char* protocols = options.https_only ? "https" : "http,https";
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  // Redirect targets need their own restriction, or an HTTPS address could lead to a plain HTTP
  // one.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Quorvantis-Desktop");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  // These two limits drop a stalled transfer, below 1 byte per second for 60 seconds, without
  // capping the total time of a large but moving download.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  if (!options.extra_ca_file.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, options.extra_ca_file.c_str());
  }
  CURLcode code = curl_easy_perform(h);
  // Checked before the curl code because the abort from write_body also surfaces as a generic
  // write error.
  if (sink.too_large) throw std::runtime_error("the response is larger than allowed");
  if (code != CURLE_OK) {
    throw std::runtime_error(error[0] ? std::string(error) : std::string(curl_easy_strerror(code)));
  }
  FetchResponse response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(sink.body);
  return response;
}

}  // namespace qv::updates
