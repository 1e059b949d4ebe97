#pragma once
// AWS Signature Version 4 for S3-compatible stores: presigned addresses
// (the signature in the query string, for browsers) and signed headers (for
// the service's own requests). Hand-written because Debian packages no
// maintained S3 client library for C++; it is small and checked against the
// published examples.

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::objects::sigv4 {

struct Credentials {
  std::string access_key_id;
  std::string secret_access_key;
  std::string region = "us-east-1";
  std::string service = "s3";
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Target {
  std::string method;
  std::string host;  // the Host header's value: "s3.example.com" or "127.0.0.1:9000"
  std::string path;  // already URI-encoded, e.g. "/bucket/key"
  Pairs query;       // not encoded
  Pairs headers;     // signed headers besides host, names in any case
};

// "20130524T000000Z"
std::string amz_date(std::chrono::system_clock::time_point t);

// The query string (encoded, without "?") of a presigned address valid for
// `expires` from `now`; the payload is not signed (UNSIGNED-PAYLOAD).
std::string presigned_query(const Credentials& c, const Target& t,
                            std::chrono::system_clock::time_point now,
                            std::chrono::seconds expires);

// The headers to send (x-amz-date, x-amz-content-sha256, authorization) for
// a request whose body has this SHA-256 (hex).
Pairs signed_headers(const Credentials& c, const Target& t, std::string_view payload_sha256_hex,
                     std::chrono::system_clock::time_point now);

}  // namespace qv::objects::sigv4
