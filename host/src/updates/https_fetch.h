#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::updates {

struct FetchResponse {
  long status = 0;
  std::string body;
};

struct FetchOptions {
  std::string_view accept;
  bool https_only = true;
  std::size_t max_bytes = 1 << 20;
  // A PEM bundle trusted instead of the system's (empty: the system's);
  // only test builds set it.
  std::string extra_ca_file;
};

// One GET through libcurl, following redirects (HTTPS only when
// `https_only`). Throws std::runtime_error with curl's message on transport
// failures and when the body exceeds `max_bytes`.
FetchResponse fetch(const std::string& url, const FetchOptions& options);

}  // namespace qv::updates
