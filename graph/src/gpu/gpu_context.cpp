/*
 * Finds embedded shader texts by name and joins two into one shader. A name missing from the table
 * is logged and adds no text, and the compile call still goes ahead.
 */
#include <cstring>
#include <string>

#include "gpu.h"
#include "shaders.h"

namespace qv::graph::gpu {

namespace {
const char* source_named(const char* name) {
  for (int i = 0; i < shaders::kCount; ++i) {
    if (std::strcmp(shaders::kAll[i].name, name) == 0) return shaders::kAll[i].text;
  }
  std::string message = std::string("graph: missing shader ") + name;
  log(message.data(), static_cast<uint32_t>(message.size()));
  return "";
}
}  // namespace

uint32_t shader_from(const char* common, const char* name) {
  // The newline keeps the common file's last line from running into the named file's first.
  std::string code = std::string(source_named(common)) + "\n" + source_named(name);
  return shader_create(code.data(), static_cast<uint32_t>(code.size()));
}

}  // namespace qv::graph::gpu
