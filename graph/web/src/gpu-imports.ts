// The module's WebGPU import interface ("qvgpu"), see graph/src/gpu/gpu.h.
// Objects live in a handle table; handles are never reused, so the module
// can tell a recreated buffer from the old one by its handle alone.

export interface GpuHost {
  device: GPUDevice;
  context: GPUCanvasContext | null;
  format: GPUTextureFormat;
  memory(): WebAssembly.Memory;
  /** A texture to draw into instead of the canvas (screenshots), or null. */
  target(): GPUTexture | null;
  readDone(tag: number, ok: boolean): void;
  fault(text: string): void;
}

const decoder = new TextDecoder();

export interface GpuImports {
  imports: Record<string, (...args: never[]) => unknown>;
  /** The object behind a handle (for read-backs in tests and benchmarks). */
  object<T>(handle: number): T;
}

export function createGpuImports(host: GpuHost): GpuImports {
  const { device } = host;
  const objects: unknown[] = [null];
  const put = (o: unknown): number => {
    objects.push(o);
    return objects.length - 1;
  };
  const get = <T>(h: number): T => objects[h] as T;
  const memory = (): ArrayBuffer => host.memory().buffer as ArrayBuffer;
  const text = (ptr: number, length: number): string =>
    decoder.decode(new Uint8Array(memory(), ptr, length));
  let encoder: GPUCommandEncoder | null = null;
  let compute: GPUComputePassEncoder | null = null;
  let render: GPURenderPassEncoder | null = null;
  let target: GPUTexture | null = null;
  let pending = 0;
  let submitMs = -1;
  let lastDone = 0;

  const premultiplied: GPUBlendState = {
    color: { srcFactor: "one", dstFactor: "one-minus-src-alpha", operation: "add" },
    alpha: { srcFactor: "one", dstFactor: "one-minus-src-alpha", operation: "add" },
  };
  const additive: GPUBlendState = {
    color: { srcFactor: "one", dstFactor: "one", operation: "add" },
    alpha: { srcFactor: "one", dstFactor: "one", operation: "add" },
  };

  const imports = {
    buffer_create(size: number, usage: number): number {
      return put(device.createBuffer({ size: Math.max(16, (size + 3) & ~3), usage }));
    },
    buffer_destroy(h: number): void {
      get<GPUBuffer>(h)?.destroy();
      objects[h] = null;
    },
    buffer_write(h: number, offset: number, ptr: number, size: number): void {
      device.queue.writeBuffer(get<GPUBuffer>(h), offset, memory(), ptr, size);
    },
    shader_create(ptr: number, length: number): number {
      const code = text(ptr, length);
      const module = device.createShaderModule({ code });
      void module.getCompilationInfo().then((info) => {
        for (const m of info.messages) {
          if (m.type === "error") host.fault(`shader: ${m.message} (line ${m.lineNum})`);
        }
      });
      return put(module);
    },
    compute_pipeline_create(shader: number, ptr: number, length: number): number {
      return put(
        device.createComputePipeline({
          layout: "auto",
          compute: { module: get<GPUShaderModule>(shader), entryPoint: text(ptr, length) },
        }),
      );
    },
    render_pipeline_create(shader: number, blend: number): number {
      const module = get<GPUShaderModule>(shader);
      return put(
        device.createRenderPipeline({
          layout: "auto",
          vertex: { module, entryPoint: "vs_main" },
          fragment: {
            module,
            entryPoint: "fs_main",
            targets: [{ format: host.format, blend: blend === 1 ? additive : premultiplied }],
          },
          primitive: { topology: "triangle-list" },
        }),
      );
    },
    bind_group_create(pipeline: number, ptr: number, count: number): number {
      const words = new Uint32Array(memory(), ptr, count * 5);
      const entries: GPUBindGroupEntry[] = [];
      for (let k = 0; k < count; k++) {
        const [binding, kind, handle, offset, size] = words.subarray(k * 5, k * 5 + 5);
        let resource: GPUBindingResource;
        if (kind === 1) resource = get<GPUTexture>(handle).createView();
        else if (kind === 2) resource = get<GPUSampler>(handle);
        else resource = { buffer: get<GPUBuffer>(handle), offset, size: size || undefined };
        entries.push({ binding, resource });
      }
      const p = get<GPUComputePipeline | GPURenderPipeline>(pipeline);
      return put(device.createBindGroup({ layout: p.getBindGroupLayout(0), entries }));
    },
    bind_group_destroy(h: number): void {
      objects[h] = null;
    },
    texture_create_r8(width: number, height: number): number {
      return put(
        device.createTexture({
          size: [width, height],
          format: "r8unorm",
          usage: GPUTextureUsage.TEXTURE_BINDING | GPUTextureUsage.COPY_DST,
        }),
      );
    },
    texture_write_r8(h: number, ptr: number, width: number, height: number): void {
      device.queue.writeTexture(
        { texture: get<GPUTexture>(h) },
        memory(),
        { offset: ptr, bytesPerRow: width, rowsPerImage: height },
        [width, height],
      );
    },
    sampler_create_linear(): number {
      return put(device.createSampler({ magFilter: "linear", minFilter: "linear" }));
    },
    encoder_begin(): void {
      encoder = device.createCommandEncoder();
    },
    clear_buffer(h: number, offset: number, size: number): void {
      encoder!.clearBuffer(get<GPUBuffer>(h), offset, size);
    },
    copy_buffer(
      src: number,
      srcOffset: number,
      dst: number,
      dstOffset: number,
      size: number,
    ): void {
      encoder!.copyBufferToBuffer(
        get<GPUBuffer>(src),
        srcOffset,
        get<GPUBuffer>(dst),
        dstOffset,
        size,
      );
    },
    compute_begin(): void {
      compute = encoder!.beginComputePass();
    },
    dispatch(pipeline: number, group: number, x: number): void {
      compute!.setPipeline(get<GPUComputePipeline>(pipeline));
      compute!.setBindGroup(0, get<GPUBindGroup>(group));
      compute!.dispatchWorkgroups(x);
    },
    compute_end(): void {
      compute!.end();
      compute = null;
    },
    render_begin(r: number, g: number, b: number, a: number): void {
      target = host.target();
      if (!target) {
        if (!host.context) throw new Error("surface: no canvas context");
        target = host.context.getCurrentTexture();
      }
      render = encoder!.beginRenderPass({
        colorAttachments: [
          {
            view: target.createView(),
            clearValue: { r, g, b, a },
            loadOp: "clear",
            storeOp: "store",
          },
        ],
      });
    },
    scissor(x: number, y: number, width: number, height: number): void {
      if (!target) return;
      const x0 = Math.max(0, Math.min(target.width, Math.round(x)));
      const y0 = Math.max(0, Math.min(target.height, Math.round(y)));
      const x1 = Math.max(x0, Math.min(target.width, Math.round(x + width)));
      const y1 = Math.max(y0, Math.min(target.height, Math.round(y + height)));
      render!.setScissorRect(x0, y0, x1 - x0, y1 - y0);
    },
    draw(pipeline: number, group: number, vertices: number, instances: number): void {
      render!.setPipeline(get<GPURenderPipeline>(pipeline));
      render!.setBindGroup(0, get<GPUBindGroup>(group));
      render!.draw(vertices, instances);
    },
    render_end(): void {
      render!.end();
      render = null;
    },
    submit(): void {
      device.queue.submit([encoder!.finish()]);
      encoder = null;
      pending++;
      const submitted = performance.now();
      device.queue.onSubmittedWorkDone().then(
        () => {
          pending--;
          // The device's own time: from when it could start on this one.
          const done = performance.now();
          const took = done - Math.max(submitted, lastDone);
          lastDone = done;
          submitMs = submitMs < 0 ? took : submitMs + (took - submitMs) * 0.2;
        },
        () => pending--,
      );
    },
    pending(): number {
      return pending;
    },
    submit_ms(): number {
      return submitMs;
    },
    read_async(h: number, offset: number, size: number, destination: number, tag: number): void {
      const buffer = get<GPUBuffer>(h);
      buffer.mapAsync(GPUMapMode.READ, offset, size).then(
        () => {
          // Memory may have grown since the call: take a fresh view.
          new Uint8Array(memory(), destination, size).set(
            new Uint8Array(buffer.getMappedRange(offset, size)),
          );
          buffer.unmap();
          host.readDone(tag, true);
        },
        () => host.readDone(tag, false),
      );
    },
    now(): number {
      return performance.now();
    },
    log(ptr: number, length: number): void {
      console.warn(text(ptr, length));
    },
  };
  return { imports, object: get };
}

// The one WASI call the module makes (std::chrono::steady_clock).
export function createWasiImports(memory: () => WebAssembly.Memory): Record<string, unknown> {
  return {
    clock_time_get(_id: number, _precision: bigint, out: number): number {
      const ns = BigInt(Math.round(performance.now() * 1e6));
      new DataView(memory().buffer).setBigUint64(out, ns, true);
      return 0;
    },
  };
}
