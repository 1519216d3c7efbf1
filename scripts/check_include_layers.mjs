#!/usr/bin/env node
// Fails when an include or import goes against the layer order that the README's "Layout" names:
// in src/ a folder includes only folders of earlier layers (a platform form only common and the
// platform interfaces, and nothing includes a platform form); in ui/src a file imports only from
// its own part or parts of earlier layers, no files import each other in a circle, and only the
// cloud part imports the backend's client library. Prints every violation.
// Usage: check_include_layers.mjs [ROOT], ROOT being the repository (by default the one holding
// this script).
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

/** The README bullet that starts with `label`, joined into one line. */
function bullet(readme, label) {
  const lines = readme.split("\n");
  const start = lines.findIndex((line) => line.startsWith(`- ${label}`));
  if (start < 0) return null;
  const text = [lines[start]];
  for (const line of lines.slice(start + 1)) {
    if (!line.startsWith("  ")) break;
    text.push(line.trim());
  }
  return text.join(" ");
}

/**
 * The layers a README bullet names after its dash: groups separated by ";", each naming its parts
 * in backticks, up to the full stop after the last part. Answers a map from part to layer number.
 */
export function layersFrom(readme, label) {
  const text = bullet(readme, label);
  const list = text?.split(" — ")[1]?.split(/`\.(\s|$)/)[0];
  if (!list) throw new Error(`the README names no layer order under "${label}"`);
  const layers = new Map();
  list.split(";").forEach((group, index) => {
    for (const [, name] of group.matchAll(/`([^`]+)`?/g)) layers.set(name, index);
  });
  return layers;
}

function filesUnder(folder, pattern) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === "node_modules" ? [] : filesUnder(path, pattern);
    return pattern.test(entry.name) ? [path] : [];
  });
}

/** The folder of a path under src/: its top-level folder, or one platform form (platform/linux). */
function cppFolderOf(path) {
  const parts = path.split("/");
  if (parts.length < 2) return "";
  if (parts[0] === "platform" && parts.length > 2) return `${parts[0]}/${parts[1]}`;
  return parts[0];
}

const isPlatformForm = (folder) => folder.startsWith("platform/");

/** The violations of the layer order among the includes of src/. */
export function cppViolations(root) {
  const layers = layersFrom(readFileSync(join(root, "README.md"), "utf8"), "Layers:");
  const sourceRoot = join(root, "src");
  const violations = [];
  const layerOf = (folder) => layers.get(isPlatformForm(folder) ? "platform" : folder);
  for (const file of filesUnder(sourceRoot, /\.(cpp|hpp)$/)) {
    const path = relative(sourceRoot, file);
    const from = cppFolderOf(path);
    if (from === "") continue;
    if (layerOf(from) === undefined) {
      violations.push(`src/${path}: src/${from} is in no layer of the README`);
      continue;
    }
    for (const [, included] of readFileSync(file, "utf8").matchAll(/^#include "([^"]+)"/gm)) {
      const to = cppFolderOf(included);
      if (to === "" || to === from) continue;
      let allowed;
      if (isPlatformForm(to)) allowed = false;
      else if (isPlatformForm(from)) allowed = to === "common" || to === "platform";
      else allowed = layerOf(to) !== undefined && layerOf(to) < layerOf(from);
      if (!allowed) violations.push(`src/${path} includes "${included}": ${from} may not include ${to}`);
    }
  }
  return violations;
}

const importPattern =
  /(?:^|[^\w.])(?:import|export)\s[^"'`;]*?from\s*["']([^"']+)["']|import\s*\(\s*["']([^"']+)["']\s*\)|^import\s*["']([^"']+)["']/gm;

/**
 * The part of ui/src that a file belongs to: its top-level folder, or the file itself; a test at the
 * top belongs to the file it tests (font_lists.test.ts to font_lists.ts).
 */
function uiPartOf(path) {
  return path.split("/")[0].replace(/\.test(\.tsx?)$/, "$1");
}

function resolveModule(fromFile, specifier) {
  const base = resolve(dirname(fromFile), specifier);
  for (const candidate of [
    base,
    `${base}.ts`,
    `${base}.tsx`,
    join(base, "index.ts"),
    join(base, "index.tsx"),
  ]) {
    if (/\.tsx?$/.test(candidate) && existsSync(candidate)) return candidate;
  }
  return null;
}

/** A circle of files importing each other, as paths from ui/src, or null. */
function findCircle(edges) {
  const finished = new Set();
  const onPath = [];
  const visit = (file) => {
    const seenAt = onPath.indexOf(file);
    if (seenAt >= 0) return [...onPath.slice(seenAt), file];
    if (finished.has(file)) return null;
    onPath.push(file);
    for (const next of edges.get(file) ?? []) {
      const circle = visit(next);
      if (circle) return circle;
    }
    onPath.pop();
    finished.add(file);
    return null;
  };
  for (const file of [...edges.keys()].sort()) {
    const circle = visit(file);
    if (circle) return circle;
  }
  return null;
}

/** The cloud backend's client library, which stays behind the cloud port. */
const backendLibrary = "@supabase/";

/** The violations of the layer order, and a circle, among the imports of ui/src. */
export function uiViolations(root) {
  const layers = layersFrom(readFileSync(join(root, "README.md"), "utf8"), "Interface layers:");
  const sourceRoot = join(root, "ui", "src");
  const violations = [];
  const edges = new Map();
  for (const file of filesUnder(sourceRoot, /\.tsx?$/)) {
    const path = relative(sourceRoot, file);
    if (path.endsWith(".d.ts")) continue;
    const from = uiPartOf(path);
    // A test of no part (the stylesheet's) may import no part either.
    const isPartlessTest = !layers.has(from) && /^[^/]+\.test\.tsx?$/.test(path);
    if (!layers.has(from) && !isPartlessTest) {
      violations.push(`ui/src/${path}: ${from} is in no layer of the README`);
      continue;
    }
    edges.set(path, []);
    for (const match of readFileSync(file, "utf8").matchAll(importPattern)) {
      const specifier = match[1] ?? match[2] ?? match[3];
      if (specifier?.startsWith(backendLibrary) && from !== "cloud") {
        violations.push(`ui/src/${path} imports "${specifier}": only cloud may import ${backendLibrary}*`);
      }
      if (!specifier?.startsWith(".")) continue;
      const target = resolveModule(file, specifier);
      if (!target) continue;
      const targetPath = relative(sourceRoot, target);
      edges.get(path).push(targetPath);
      const to = uiPartOf(targetPath);
      if (to === from) continue;
      if (isPartlessTest || !layers.has(to) || layers.get(to) >= layers.get(from)) {
        violations.push(`ui/src/${path} imports "${specifier}": ${from} may not import from ${to}`);
      }
    }
  }
  const circle = findCircle(edges);
  if (circle) violations.push(`ui/src files import each other in a circle: ${circle.join(" -> ")}`);
  return violations;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), ".."));
  try {
    const violations = [...cppViolations(root), ...uiViolations(root)];
    for (const violation of violations) console.error(violation);
    process.exit(violations.length > 0 ? 1 : 0);
  } catch (error) {
    console.error(`check_include_layers: ${error.message}`);
    process.exit(1);
  }
}
