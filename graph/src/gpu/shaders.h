#pragma once
// The WGSL sources, embedded at build time (cmake/embed_shaders.cmake).

namespace qv::graph::shaders {
struct Source {
  const char* name;
  const char* text;
};
extern const Source kAll[];
extern const int kCount;
}  // namespace qv::graph::shaders
