#pragma once
// The files area's side of the object store: starting an upload (limits,
// quota, the record and its one-time address), completing it (the bytes must
// be in the store with the declared size and type), and the clean-up that
// deletes the bytes of records that are gone and of uploads never completed.

#include <chrono>
#include <optional>
#include <string>

#include "areas/files/files_store.h"
#include "objects/object_store.h"
#include "services.h"

namespace qv::files {

struct UploadRequest {
  std::string name;          // checked, trimmed
  std::int64_t size = 0;     // at least 0
  std::string content_type;  // plain, may be empty
  std::optional<std::string> folder_id;
};

struct StartedUpload {
  FileRecord file;
  objects::UploadAddress address;
  std::string expires_at;
};

// Throws the API's errors: unavailable when uploads are off, invalid (size)
// over the file limit or the quota, not_found for a missing folder.
StartedUpload start_upload(Services& s, const std::string& account, const UploadRequest& request);

// Completes a pending upload; a completed one answers as it is. Throws
// not_found, or conflict when the bytes are missing or differ.
FileRecord complete_upload(Services& s, const std::string& account, const std::string& file_id);

// Removes abandoned uploads (records and bytes) and deletes the bytes of
// removed records, at most `batch` of each; store failures are logged and
// retried on the next call.
void sweep(Services& s, std::size_t batch = 200);

// How long an upload address stays valid, and after how long an upload that
// was never completed is removed.
std::chrono::seconds upload_window(const Services& s);
std::chrono::seconds abandoned_after(const Services& s);

}  // namespace qv::files
