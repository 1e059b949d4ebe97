#pragma once
// Serves the built web client: content-addressed files under /assets/ are
// immutable, the worker script and manifest are revalidated on every load,
// and every other path answers the app shell (index.html) so the client's
// router can take it. Paths never leave the web root.

#include <filesystem>
#include <string>

#include "http/message.h"

namespace qv::http {

class WebRoot {
 public:
  // `image_origins` may serve images too (the object store's, when it is
  // on another origin that is not https:).
  explicit WebRoot(std::filesystem::path root, std::string image_origins = {});

  Response serve(const Request& request) const;

  // The content security policy of the shell, allowing its own inline scripts
  // by their SHA-256 hashes. Images may come from https: addresses (a note's
  // remote images) and the listed origins.
  static std::string shell_policy(std::string_view html, std::string_view image_origins = {});

 private:
  Response shell() const;
  std::filesystem::path root_;
  std::string image_origins_;
};

// "text/javascript" for "app.js", by extension; application/octet-stream otherwise.
std::string content_type_for(std::string_view filename);

// The file a request path names under the root, or nothing when the path is
// malformed or would leave the root.
std::optional<std::filesystem::path> resolve_under(const std::filesystem::path& root,
                                                   std::string_view request_path);

}  // namespace qv::http
