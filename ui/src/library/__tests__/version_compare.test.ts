import { describe, expect, it } from "vitest";
import { isNewerVersion } from "../version_compare";

describe("comparing versions", () => {
  it.each([
    ["1.2.10", "1.2.9", true],
    ["v1.3", "1.3.0", false],
    ["1.3.0", "v1.3", false],
    ["1.3.0-beta", "1.3.0", false],
    ["1.3.0-2", "1.3.0", true],
    ["0.1.3", "0.1.3", false],
    ["0.1.2", "0.1.3", false],
    [" V2 ", "1.9.9", true],
    ["1.x.1", "1.0.0", true],
  ])("%s against the running %s is newer: %s", (remote, running, newer) => {
    expect(isNewerVersion(remote, running)).toBe(newer);
  });
});
