#pragma once
// The module's import interface to WebGPU ("qvgpu"), implemented in
// web/src/gpu-imports.ts. Objects are small integer handles; 0 is none.
// Commands go into one current command encoder: encoder_begin, then passes
// and copies, then submit. Nothing here waits for the GPU; read_async calls
// the export qv_read_done(tag, ok) once the bytes are in memory.

#include <cstdint>

#define QV_GPU_IMPORT(name) __attribute__((import_module("qvgpu"), import_name(#name)))

namespace qv::graph::gpu {

// WebGPU buffer usage bits.
inline constexpr uint32_t kMapRead = 1, kCopySrc = 4, kCopyDst = 8, kUniform = 64, kStorage = 128;

// A bind group entry: a buffer range, a texture view or a sampler.
struct BindEntry {
  uint32_t binding, kind, handle, offset, size;  // kind: 0 buffer, 1 texture, 2 sampler
};

// C++ declarations: the import names come from the attribute, not the symbol.
QV_GPU_IMPORT(buffer_create) uint32_t buffer_create(uint32_t size, uint32_t usage);
QV_GPU_IMPORT(buffer_destroy) void buffer_destroy(uint32_t buffer);
QV_GPU_IMPORT(buffer_write)
void buffer_write(uint32_t buffer, uint32_t offset, const void* data, uint32_t size);
QV_GPU_IMPORT(shader_create) uint32_t shader_create(const char* code, uint32_t length);
QV_GPU_IMPORT(compute_pipeline_create)
uint32_t compute_pipeline_create(uint32_t shader, const char* entry, uint32_t length);
// blend: 0 premultiplied alpha over, 1 additive (premultiplied).
QV_GPU_IMPORT(render_pipeline_create)
uint32_t render_pipeline_create(uint32_t shader, uint32_t blend);
QV_GPU_IMPORT(bind_group_create)
uint32_t bind_group_create(uint32_t pipeline, const BindEntry* entries, uint32_t count);
QV_GPU_IMPORT(bind_group_destroy) void bind_group_destroy(uint32_t group);
QV_GPU_IMPORT(texture_create_r8) uint32_t texture_create_r8(uint32_t width, uint32_t height);
QV_GPU_IMPORT(texture_write_r8)
void texture_write_r8(uint32_t texture, const void* data, uint32_t width, uint32_t height);
QV_GPU_IMPORT(sampler_create_linear) uint32_t sampler_create_linear();
QV_GPU_IMPORT(encoder_begin) void encoder_begin();
QV_GPU_IMPORT(clear_buffer) void clear_buffer(uint32_t buffer, uint32_t offset, uint32_t size);
QV_GPU_IMPORT(copy_buffer)
void copy_buffer(uint32_t src, uint32_t src_offset, uint32_t dst, uint32_t dst_offset,
                 uint32_t size);
QV_GPU_IMPORT(compute_begin) void compute_begin();
QV_GPU_IMPORT(dispatch) void dispatch(uint32_t pipeline, uint32_t group, uint32_t x);
QV_GPU_IMPORT(compute_end) void compute_end();
QV_GPU_IMPORT(render_begin) void render_begin(float r, float g, float b, float a);
QV_GPU_IMPORT(scissor) void scissor(float x, float y, float width, float height);
QV_GPU_IMPORT(draw)
void draw(uint32_t pipeline, uint32_t group, uint32_t vertices, uint32_t instances);
QV_GPU_IMPORT(render_end) void render_end();
QV_GPU_IMPORT(submit) void submit();
QV_GPU_IMPORT(read_async)
void read_async(uint32_t buffer, uint32_t offset, uint32_t size, void* destination, uint32_t tag);
// Submissions the GPU has not finished yet.
QV_GPU_IMPORT(pending) uint32_t pending();
// The device's recent time per submission in ms (a moving average), or -1
// before any finished.
QV_GPU_IMPORT(submit_ms) double submit_ms();
QV_GPU_IMPORT(now) double now();
QV_GPU_IMPORT(log) void log(const char* text, uint32_t length);

// Compiles a shader from the embedded sources: the named common file
// followed by the named file.
uint32_t shader_from(const char* common, const char* name);

}  // namespace qv::graph::gpu
