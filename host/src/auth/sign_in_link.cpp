/*
 * Turns a link into a code and state pair, or nothing, by checking scheme, host and parameters in
 * turn and returning at the first mismatch.
 */
#include "auth/sign_in_link.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "auth/token_shape.h"

namespace qv::auth {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The first parameter named `name`, percent-decoded ("+" stays "+").
std::optional<std::string> first_param(const boost::urls::url_view& url, std::string_view name) {
  for (auto param : url.encoded_params()) {
    if (param.key.decode() != name) continue;
    // A name without "=" counts as found but empty, which the token check then rejects.
    if (!param.has_value) return std::string();
    return param.value.decode();
  }
  return std::nullopt;
}

}  // namespace

std::optional<SignInLink> parse_sign_in_link(std::string_view link) {
  // The parsed view points into the text of link; the decoded parameters are strings of their own
  // and outlive it.
  auto parsed = boost::urls::parse_uri(link);
  if (!parsed) return std::nullopt;
  const auto& url = *parsed;
  if (!iequals(url.scheme(), "quorvantis")) return std::nullopt;
  if (!url.has_authority() || !iequals(url.encoded_host(), "auth")) return std::nullopt;
  auto code = first_param(url, "code");
  auto state = first_param(url, "state");
  if (!code || !state || !is_token_shape(*code) || !is_token_shape(*state)) return std::nullopt;
  return SignInLink{std::move(*code), std::move(*state)};
}

}  // namespace qv::auth
