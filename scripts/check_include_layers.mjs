#!/usr/bin/env node
// Fails when the folders of src/ include each other in a cycle, and names the cycle. A folder is a
// top-level folder of src/, or one platform form (platform/linux, platform/macos); the platform's
// interface headers are the folder "platform".
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const sourceRoot = join(dirname(fileURLToPath(import.meta.url)), "..", "src");

function folderOf(path) {
  const parts = path.split("/");
  if (parts[0] === "platform" && parts.length > 2) return `${parts[0]}/${parts[1]}`;
  return parts.length > 1 ? parts[0] : "";
}

function sourceFiles(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(cpp|hpp)$/.test(entry.name) ? [path] : [];
  });
}

const edges = new Map();
for (const file of sourceFiles(sourceRoot)) {
  const from = folderOf(relative(sourceRoot, file));
  for (const match of readFileSync(file, "utf8").matchAll(/^#include "([^"]+)"/gm)) {
    const to = folderOf(match[1]);
    if (from === "" || to === "" || to === from) continue;
    if (!edges.has(from)) edges.set(from, new Set());
    edges.get(from).add(to);
  }
}

// Depth-first search; a folder met again while it is still on the path closes a cycle.
const finished = new Set();
function findCycle(folder, path) {
  const seenAt = path.indexOf(folder);
  if (seenAt >= 0) return [...path.slice(seenAt), folder];
  if (finished.has(folder)) return null;
  for (const next of edges.get(folder) ?? []) {
    const cycle = findCycle(next, [...path, folder]);
    if (cycle) return cycle;
  }
  finished.add(folder);
  return null;
}

for (const folder of [...edges.keys()].sort()) {
  const cycle = findCycle(folder, []);
  if (cycle) {
    console.error(`src/ folders include each other in a cycle: ${cycle.join(" -> ")}`);
    process.exit(1);
  }
}
