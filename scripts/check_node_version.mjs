#!/usr/bin/env node
// Checks that the running Node.js satisfies the "engines.node" range of every package in the given
// lock files, before npm installs anything. Understands the range forms lock files use: "||"
// alternatives, comparators (>=, >, <=, <, =), "^" and "~" ranges, and partial versions ("20",
// "10.x").
import { readFileSync } from "node:fs";

function parseVersion(text) {
  const parts = text.trim().replace(/^v/, "").split(".");
  const numbers = [];
  for (const part of parts.slice(0, 3)) {
    if (part === "x" || part === "X" || part === "*" || part === "") break;
    const number = Number.parseInt(part, 10);
    if (Number.isNaN(number)) throw new Error(`cannot read the version "${text}"`);
    numbers.push(number);
  }
  return numbers;
}

function compare(left, right) {
  for (let index = 0; index < 3; index += 1) {
    const difference = (left[index] ?? 0) - (right[index] ?? 0);
    if (difference !== 0) return difference;
  }
  return 0;
}

// The half-open interval [low, high) that a partial version, "^" or "~" range stands for.
function bounds(operator, given) {
  const low = [given[0] ?? 0, given[1] ?? 0, given[2] ?? 0];
  let high;
  if (given.length === 0) high = null;
  else if (operator === "^") {
    const first = low.findIndex((number, index) => number !== 0 || index === given.length - 1);
    high = low.map((number, index) => (index < first ? number : index === first ? number + 1 : 0));
  } else if (operator === "~" && given.length >= 2) high = [low[0], low[1] + 1, 0];
  else if (given.length < 3 || operator === "~") {
    const last = operator === "~" ? 0 : given.length - 1;
    high = low.map((number, index) => (index < last ? number : index === last ? number + 1 : 0));
  } else high = null;
  return { low, high };
}

function satisfiesComparator(version, operator, given) {
  if (operator === ">=") return compare(version, given) >= 0;
  if (operator === ">") return compare(version, given) > 0;
  if (operator === "<=") return compare(version, given) <= 0;
  if (operator === "<") return compare(version, given) < 0;
  const { low, high } = bounds(operator, given);
  if (operator === "=" && given.length === 3) return compare(version, given) === 0;
  return compare(version, low) >= 0 && (high === null || compare(version, high) < 0);
}

export function satisfies(versionText, range) {
  const version = parseVersion(versionText);
  return range.split("||").some((alternative) => {
    const comparators = [...alternative.matchAll(/(>=|<=|>|<|=|\^|~)?\s*(v?[0-9xX*][0-9A-Za-z.*]*)/g)];
    return comparators.every(([, operator = "", given]) =>
      satisfiesComparator(version, operator, parseVersion(given)),
    );
  });
}

const needs = new Map();
for (const lockFile of process.argv.slice(2)) {
  const lock = JSON.parse(readFileSync(lockFile, "utf8"));
  for (const [name, entry] of Object.entries(lock.packages ?? {})) {
    const range = entry.engines?.node;
    if (typeof range === "string" && !satisfies(process.version, range)) {
      needs.set(`${lockFile}: ${name || "(root)"}`, range);
    }
  }
}
if (needs.size > 0) {
  console.error(`bootstrap: Node.js ${process.version} is too old or too new for these packages:`);
  for (const [name, range] of needs) console.error(`  ${name} needs node ${range}`);
  process.exit(1);
}
