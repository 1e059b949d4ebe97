/*
 * Keeps one session token per service name in the desktop's Secret Service, using libsecret's
 * blocking calls. Reading, storing and clearing pass the same pair of attributes, so they address
 * the same item. Failures arrive as a GError and leave as std::runtime_error, while a token that
 * is not stored is an ordinary empty result.
 */
#include "platform/secret_store.h"

#include <libsecret/secret.h>

#include <stdexcept>

namespace qv::platform {

namespace {

// The flag makes lookups match on the attributes alone, whatever schema name an item carries. The
// entry with a null name ends the attribute list.
const SecretSchema* schema() {
  static const SecretSchema schema = {"app.quorvantis.Session",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

constexpr const char* kAccount = "session";

[[noreturn]] void fail(GError* error) {
  // The text is copied first, because g_clear_error frees the message along with the error.
  std::string message = error && error->message ? error->message : "the credential store failed";
  g_clear_error(&error);
  throw std::runtime_error(message);
}

}  // namespace

std::optional<std::string> SecretServiceStore::read() {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service",
                                              service_.c_str(), "account", kAccount, nullptr);
  // The error has to be tested before the pointer: a null secret without an error only means that
  // no item matched.
  if (error) fail(error);
  if (!secret) return std::nullopt;
  std::string token(secret);
  secret_password_free(secret);
  return token;
}

void SecretServiceStore::keep(const std::string& token) {
  GError* error = nullptr;
  std::string label = service_ + " session";
  // An item with the same attributes is updated in place, so keeping a new token replaces the old
  // one.
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), token.c_str(),
                             nullptr, &error, "service", service_.c_str(), "account", kAccount,
                             nullptr);
  if (error) fail(error);
}

void SecretServiceStore::forget() {
  GError* error = nullptr;
  // The boolean result is not needed: false without an error means there was nothing to remove, so
  // forgetting twice succeeds.
  secret_password_clear_sync(schema(), nullptr, &error, "service", service_.c_str(), "account",
                             kAccount, nullptr);
  if (error) fail(error);
}

}  // namespace qv::platform
