/*
 * Sends one completion request with libcurl and judges how it ended. While curl_easy_perform
 * blocks, on_data passes body bytes to the parser and on_progress asks whether to go on; both
 * record what happened in a shared Transfer. Afterwards stream_completion reads that record in a
 * fixed order, since an abort or a parse failure also makes curl report an error of its own.
 */
#include "assistant/provider.h"

#include <curl/curl.h>

#include <boost/json.hpp>
#include <memory>

namespace qv::assistant {

namespace json = boost::json;

namespace {

struct Transfer {
  CompletionParser* parser;
  const std::function<bool()>* keep_going;
  CURL* curl;
  long status = 0;
  std::string error_body;  // first bytes of a refusal, never logged
  bool parse_failed = false;
  bool aborted = false;
};

size_t on_data(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const auto bytes = size * n;
  // The headers are in once body bytes arrive, so the code is known here; 0 means it was not read
  // yet.
  if (t->status == 0) curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &t->status);
  if (t->status >= 300) {
    // The size is checked before appending, so the text can pass 4096 by one piece: 4000 bytes
    // plus a piece of 1000 gives 5000. The full count is returned so that the transfer runs on.
    if (t->error_body.size() < 4096) t->error_body.append(data, bytes);
    return bytes;
  }
  try {
    // Exceptions must not pass through curl's C code, so a failure is kept as a flag and raised
    // after the transfer.
    t->parser->feed(std::string_view(data, bytes));
  } catch (const std::exception&) {
    t->parse_failed = true;
    return 0;  // aborts the transfer
  }
  return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (!(*t->keep_going)()) {
    t->aborted = true;
    return 1;
  }
  return 0;
}

}  // namespace

void stream_completion(const ProviderConfig& config, const CompletionRequest& request,
                       CompletionParser& parser, const std::function<bool()>& keep_going) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw ProviderError(kUnavailable);
  json::object body{{"model", request.model}, {"stream", true}, {"messages", request.messages}};
  if (!request.tools.empty()) body["tools"] = request.tools;
  const auto payload = json::serialize(body);
  const auto url = config.url + "/chat/completions";

  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Accept: text/event-stream");
  if (!config.key.empty()) {
    const auto auth = "Authorization: Bearer " + config.key;
    // curl copies the header text, so auth may go out of scope.
    headers = curl_slist_append(headers, auth.c_str());
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers,
                                                                          curl_slist_free_all);
  Transfer t{&parser, &keep_going, curl.get()};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is not followed, so a 302 ends as a refusal below and the key goes to the
  // configured address alone.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  // curl keeps this pointer without copying, so payload must live until the transfer ends.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, payload.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Timeouts must not use signals here, because replies run on several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // Silence: fewer than 1 byte a second for the whole window.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(config.silence.count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Without this, curl would not call on_progress and a stop would go unnoticed.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

  const auto code = curl_easy_perform(c);
  // Comes first, since an abort returns a curl error that would otherwise read as a dropped
  // connection.
  if (t.aborted) return;
  // An answer without a body never reached on_data, so its code is fetched here.
  if (t.status == 0) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.status);
  // 429 and 503 invite another try later; 401 or 404 fall to the refusal below.
  if (t.status == 429 || t.status >= 500) throw ProviderError(kUnavailable);
  if (t.status >= 300) throw ProviderError("The assistant refused this request.");
  if (t.parse_failed) throw ProviderError(kUnavailable);
  if (code != CURLE_OK) {
    // The connection dropped or went silent: what arrived is kept.
    throw ProviderError("The reply stopped before it finished. Your message is kept: retry it.");
  }
  parser.finish();
}

}  // namespace qv::assistant
