#pragma once

#include <string_view>

namespace qv::auth {

// A session token or one-time code as the host accepts it: 1 to 256
// characters, each an ASCII letter, an ASCII digit, "-" or "_".
bool is_token_shape(std::string_view value);

}  // namespace qv::auth
