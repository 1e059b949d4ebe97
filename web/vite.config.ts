/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import solid from "vite-plugin-solid";
import { readFileSync } from "node:fs";
import { graphModule } from "./src/notes/graph/vitePlugin";

const pkg = JSON.parse(readFileSync(new URL("./package.json", import.meta.url), "utf8"));

export default defineConfig({
  plugins: [solid(), graphModule()],
  define: {
    __APP_VERSION__: JSON.stringify(process.env.QV_VERSION ?? pkg.version),
    // The service origin that the desktop host's page talks to; a browser tab uses its own origin.
    __SERVICE_ORIGIN__: JSON.stringify(process.env.QV_SERVICE_ORIGIN ?? "http://localhost:8080"),
    __PUBLIC_SITE__: JSON.stringify(process.env.QV_PUBLIC_SITE ?? "/login"),
  },
  // `npm run dev` talks to a service running locally (scripts/run.sh) for everything under /api.
  server: {
    proxy: {
      "/api": {
        target: process.env.QV_DEV_SERVICE ?? "http://127.0.0.1:8080",
        changeOrigin: false,
      },
    },
  },
  build: {
    outDir: "dist",
    assetsDir: "assets",
    target: "es2022",
    sourcemap: false,
    reportCompressedSize: false,
    modulePreload: { polyfill: false },
    rollupOptions: {
      // Route folders such as "(app)" must not put brackets into asset URLs.
      output: {
        chunkFileNames: (chunk) =>
          `assets/${chunk.name.replace(/[^\w-]+/g, "_").replace(/^_+|_+$/g, "") || "chunk"}-[hash].js`,
      },
    },
  },
  test: {
    include: ["test/**/*.test.ts"],
    environment: "node",
  },
});
