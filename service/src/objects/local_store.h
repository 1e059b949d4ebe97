#pragma once
// The embedded object store: the service keeps the bytes in a folder of its
// own and answers signed, expiring addresses on its own path (/objects/).
//
// An address is /objects/<key>?exp=…&…&sig=… where sig is an HMAC-SHA-256
// over the method, key, expiry and every parameter that shapes the request
// (upload: size and content type; read: content type, disposition and file
// name). An upload is refused unless its Content-Length and Content-Type are
// exactly the signed ones; it streams into a temporary file that becomes the
// object only when every byte has arrived, and an object once stored is
// never replaced. Layout: <root>/<first two key characters>/<key> with the
// content type in <key>.type beside it, temporary files in <root>/incoming.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "http/message.h"
#include "objects/object_store.h"

namespace qv::objects {

class LocalStore : public ObjectStore {
 public:
  struct Config {
    std::filesystem::path root;
    std::string signing_key;                // derived from the service's secret key
    std::string public_origin;              // addresses are absolute on this origin
    std::vector<std::string> cors_origins;  // pages that may PUT and GET cross-origin
    // Whether a key still belongs to a file record; an address of any other
    // key answers 404 even before its bytes are swept. Unset: every key is.
    std::function<bool(std::string_view key)> is_live;
  };
  static constexpr std::string_view kPathPrefix = "/objects/";

  explicit LocalStore(Config config);

  UploadAddress upload_address(std::string_view key, std::uint64_t size,
                               std::string_view content_type,
                               std::chrono::seconds valid_for) override;
  std::string read_address(std::string_view key, const ReadOptions& options,
                           std::chrono::seconds valid_for) override;
  std::optional<StoredObject> stat(std::string_view key) override;
  void remove(std::string_view key) override;
  void put(std::string_view key, const std::filesystem::path& path,
           std::string_view content_type) override;
  bool read(std::string_view key, const std::function<void(std::string_view bytes)>& sink) override;

  // The HTTP side, for requests under kPathPrefix: how to read the body
  // (uploads go straight to a temporary file), then the answer.
  http::BodyPlan body_plan(const http::Request& head) const;
  http::Response serve(http::Request& request) const;

 private:
  struct Signed;
  std::optional<Signed> verify(const http::Request& request, std::string& why) const;
  std::filesystem::path object_path(std::string_view key) const;
  void allow_origin(const http::Request& request, http::Response& response) const;
  http::Response preflight(const http::Request& request) const;
  http::Response refused(int status, std::string detail, const http::Request& request) const;
  http::Response store_upload(const http::Request& request, const Signed& s) const;
  http::Response read(const http::Request& request, const Signed& s) const;

  Config config_;
};

}  // namespace qv::objects
