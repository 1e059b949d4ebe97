/*
 * Builds AWS Signature Version 4 signatures, either as a presigned query string or as a set of
 * headers. Both entry points take the date and credential scope from one timestamp, write a
 * canonical request, hash it into the string to sign and sign that with a derived key. The
 * receiving store rebuilds the same canonical text from the request, so encoding, lower-casing,
 * trimming and sorting must give it byte for byte. No state is kept between calls.
 */
#include "objects/sigv4.h"

#include <algorithm>
#include <ctime>

#include "core/crypto.h"
#include "objects/content_headers.h"

namespace qv::objects::sigv4 {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// Encodes before sorting, because the signature is defined over the order of the encoded names,
// which can differ from the raw order. The pairs b=2 and a=1 give "a=1&b=2"; an empty list gives
// an empty string.
std::string canonical_query(const Pairs& query) {
  std::vector<std::pair<std::string, std::string>> encoded;
  for (const auto& [k, v] : query) encoded.emplace_back(uri_encode(k), uri_encode(v));
  std::sort(encoded.begin(), encoded.end());
  std::string out;
  for (const auto& [k, v] : encoded) {
    if (!out.empty()) out += '&';
    out += k + "=" + v;
  }
  return out;
}

struct CanonicalHeaders {
  std::string text;          // "name:value\n" per header
  std::string signed_names;  // "a;b;host"
};

// Host comes from the target, so it is signed even when there are no other headers. Names are
// lower-cased before the sort, so the order is that of the names as signed.
CanonicalHeaders canonical_headers(const Target& t, const Pairs& extra) {
  std::vector<std::pair<std::string, std::string>> all{{"host", t.host}};
  for (const auto& [k, v] : t.headers) all.emplace_back(lower(k), trim(v));
  for (const auto& [k, v] : extra) all.emplace_back(lower(k), trim(v));
  std::sort(all.begin(), all.end());
  CanonicalHeaders out;
  for (const auto& [k, v] : all) {
    out.text += k + ":" + v + "\n";
    if (!out.signed_names.empty()) out.signed_names += ';';
    out.signed_names += k;
  }
  return out;
}

// Each HMAC result is the key of the next, which ties the final key to one day, region and
// service.
std::string signing_key(const Credentials& c, std::string_view day) {
  auto k = crypto::hmac_sha256("AWS4" + c.secret_access_key, day);
  k = crypto::hmac_sha256(k, c.region);
  k = crypto::hmac_sha256(k, c.service);
  return crypto::hmac_sha256(k, "aws4_request");
}

std::string signature(const Credentials& c, const std::string& date, const std::string& scope,
                      const std::string& canonical_request) {
  const auto to_sign = "AWS4-HMAC-SHA256\n" + date + "\n" + scope + "\n" +
                       crypto::hex(crypto::sha256(canonical_request));
  // The day is the first eight characters: "20130524T000000Z" gives "20130524", the same day that
  // opens the scope.
  return crypto::hex(crypto::hmac_sha256(signing_key(c, date.substr(0, 8)), to_sign));
}

}  // namespace

std::string amz_date(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[17];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string presigned_query(const Credentials& c, const Target& t,
                            std::chrono::system_clock::time_point now,
                            std::chrono::seconds expires) {
  const auto date = amz_date(now);
  const auto scope = date.substr(0, 8) + "/" + c.region + "/" + c.service + "/aws4_request";
  const auto headers = canonical_headers(t, {});
  Pairs query = t.query;
  query.emplace_back("X-Amz-Algorithm", "AWS4-HMAC-SHA256");
  query.emplace_back("X-Amz-Credential", c.access_key_id + "/" + scope);
  query.emplace_back("X-Amz-Date", date);
  query.emplace_back("X-Amz-Expires", std::to_string(expires.count()));
  query.emplace_back("X-Amz-SignedHeaders", headers.signed_names);
  // headers.text already ends in a newline, so the one added here makes the empty line that closes
  // the header block.
  const auto canonical = t.method + "\n" + t.path + "\n" + canonical_query(query) + "\n" +
                         headers.text + "\n" + headers.signed_names + "\nUNSIGNED-PAYLOAD";
  // Added after signing, as a signature cannot cover itself; canonical_query then sorts and
  // encodes it with the rest.
  query.emplace_back("X-Amz-Signature", signature(c, date, scope, canonical));
  return canonical_query(query);
}

Pairs signed_headers(const Credentials& c, const Target& t, std::string_view payload_sha256_hex,
                     std::chrono::system_clock::time_point now) {
  const auto date = amz_date(now);
  const auto scope = date.substr(0, 8) + "/" + c.region + "/" + c.service + "/aws4_request";
  // The same pairs are signed and returned, so the values sent equal those signed. Host and the
  // target's own headers are signed but not returned; the caller has to send them itself.
  const Pairs extra{{"x-amz-content-sha256", std::string(payload_sha256_hex)},
                    {"x-amz-date", date}};
  const auto headers = canonical_headers(t, extra);
  const auto canonical = t.method + "\n" + t.path + "\n" + canonical_query(t.query) + "\n" +
                         headers.text + "\n" + headers.signed_names + "\n" +
                         std::string(payload_sha256_hex);
  Pairs out = extra;
  out.emplace_back("authorization", "AWS4-HMAC-SHA256 Credential=" + c.access_key_id + "/" + scope +
                                        ", SignedHeaders=" + headers.signed_names +
                                        ", Signature=" + signature(c, date, scope, canonical));
  return out;
}

}  // namespace qv::objects::sigv4
