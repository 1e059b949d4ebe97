#include "objects/object_store.h"

#include "core/crypto.h"
#include "core/fields.h"

namespace qv::objects {

std::string new_object_key() { return crypto::uuid_v4(); }

bool is_object_key(std::string_view key) {
  if (fields::check_record_id(key)) return false;
  for (const char c : key) {
    if (c >= 'A' && c <= 'F') return false;  // the canonical form is lower case
  }
  return true;
}

}  // namespace qv::objects
