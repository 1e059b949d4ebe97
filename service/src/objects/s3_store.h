#pragma once
// An S3-compatible object store (for deployments that outgrow one machine):
// browsers PUT and GET through presigned addresses (Signature Version 4,
// path-style: <endpoint>/<bucket>/<key>); the service itself asks for an
// object's size and type (HEAD) and deletes objects, over libcurl. The
// bucket's CORS rules must allow PUT with Content-Type from the web and
// desktop origins.

#include <string>

#include "objects/object_store.h"
#include "objects/sigv4.h"

namespace qv::objects {

class S3Store : public ObjectStore {
 public:
  struct Config {
    std::string endpoint;  // "https://s3.eu-central-1.amazonaws.com" or "http://127.0.0.1:9000"
    std::string bucket;
    sigv4::Credentials credentials;
  };

  // Throws std::invalid_argument when the endpoint is not an http(s) origin.
  explicit S3Store(Config config);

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

 private:
  sigv4::Target target(std::string method, std::string_view key) const;
  struct Answer {
    long status = 0;
    std::uint64_t content_length = 0;
    std::string content_type;
  };
  Answer call(const sigv4::Target& t) const;

  Config config_;
  std::string host_;  // the endpoint's authority, as the Host header carries it
};

}  // namespace qv::objects
