// Which cloud projects the page talks to, and that it connects once.
import { describe, expect, it, vi } from "vitest";
import type { CloudSettings } from "../library/backend_records";
import { connectOnce, isUsableCloudSettings } from "./connect";

describe("a usable cloud project", () => {
  it.each([
    ["https://project.example", "sb_publishable_key", true],
    ["https://project.example", "  ", false],
    ["http://127.0.0.1:54321", "sb_publishable_key", true],
    ["http://localhost:54321", "sb_publishable_key", true],
    ["http://[::1]:54321", "sb_publishable_key", true],
    ["http://project.example", "sb_publishable_key", false],
    ["ftp://project.example", "sb_publishable_key", false],
    ["ftp://127.0.0.1:54321", "sb_publishable_key", false],
    ["project.example", "sb_publishable_key", false],
  ])("at %s with the key %j: %s", (url, publishableKey, usable) => {
    expect(isUsableCloudSettings({ url, publishableKey })).toBe(usable);
  });
});

describe("connecting", () => {
  it.each([
    ["no project", { url: "", publishableKey: "" }],
    ["an address that is not secure", { url: "http://project.example", publishableKey: "key" }],
    ["an answer of another shape", null],
  ])("stays local with %s, and asks the native side only once", async (_, answer) => {
    const settings = vi.fn(async () => answer as CloudSettings);
    const connect = connectOnce(settings, null);
    expect(await connect()).toBeNull();
    expect(await connect()).toBeNull();
    expect(settings).toHaveBeenCalledTimes(1);
  });

  it("makes one backend for a usable project named with spaces around it", async () => {
    const settings = vi.fn(async () => ({ url: " http://127.0.0.1:9 ", publishableKey: " key " }));
    const connect = connectOnce(settings, null);
    const backend = await connect();
    expect(backend).not.toBeNull();
    expect(await connect()).toBe(backend);
    expect(settings).toHaveBeenCalledTimes(1);
  });
});
