#pragma once
// Where the bytes of uploaded files live. The service never relays them: it
// hands out short-lived addresses that the browser uses directly, one to
// upload (PUT) and one to read (GET), and it asks the store what arrived.
//
// Object keys are made by the service (new_object_key) and never derived
// from a file name.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::objects {

struct HeaderField {
  std::string name;
  std::string value;
};

// An address the bytes are PUT to, with the headers that must accompany
// them (only headers a browser lets a page set).
struct UploadAddress {
  std::string url;
  std::vector<HeaderField> headers;
};

struct ReadOptions {
  std::string content_type;  // as stored; empty reads as application/octet-stream
  std::string file_name;     // the name a saved copy gets
  bool download = false;     // true: the browser saves it instead of showing it
};

struct StoredObject {
  std::uint64_t size = 0;
  std::string content_type;
};

// The store cannot be reached right now (the request may be retried).
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ObjectStore {
 public:
  virtual ~ObjectStore() = default;

  // An address that accepts exactly `size` bytes of `content_type` under
  // `key` until it expires; anything else is refused by the store.
  virtual UploadAddress upload_address(std::string_view key, std::uint64_t size,
                                       std::string_view content_type,
                                       std::chrono::seconds valid_for) = 0;

  // An address that reads the object until it expires. Content that a
  // browser would run is always served as an attachment.
  virtual std::string read_address(std::string_view key, const ReadOptions& options,
                                   std::chrono::seconds valid_for) = 0;

  // What is stored under the key, or nothing.
  virtual std::optional<StoredObject> stat(std::string_view key) = 0;

  // Removes the object; removing what is not there succeeds.
  virtual void remove(std::string_view key) = 0;

  // Stores the finished file at `path` (made by the service) under `key`;
  // the file is consumed (moved or uploaded, then gone). Throws
  // StoreUnavailable when the store refuses it.
  virtual void put(std::string_view key, const std::filesystem::path& path,
                   std::string_view content_type) = 0;

  // Streams the object's bytes to `sink` in order; false, with nothing
  // delivered, when there is no such object.
  virtual bool read(std::string_view key,
                    const std::function<void(std::string_view bytes)>& sink) = 0;
};

// A fresh random key (a UUID).
std::string new_object_key();
// True for keys new_object_key makes; stores refuse every other key.
bool is_object_key(std::string_view key);

}  // namespace qv::objects
