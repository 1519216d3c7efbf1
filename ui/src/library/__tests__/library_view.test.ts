import { describe, expect, it } from "vitest";
import { deriveLibraryView, pluginSearchText } from "../library_view";
import { plugin, scan } from "./fixtures";

const proQ = plugin({
  name: "Pro-Q 3",
  vendor: "FabFilter",
  vendorDomain: "fabfilter.com",
  vendorSources: ["bundle identifier"],
  paths: ["/Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3"],
});
const kontakt = plugin({ name: "Kontakt", vendor: "Native Instruments", paths: ["C:\\Kontakt.dll"] });
const library = scan("2025-01-01T00:00:00.000Z", [proQ, kontakt]);

function view(typed: string, installed: boolean[] = [true, false]) {
  const texts = library.plugins.map(pluginSearchText);
  const flags = new Map(library.plugins.map((entry, index) => [entry, installed[index] ?? false] as const));
  return deriveLibraryView(library, texts, flags, typed);
}

describe("the library view", () => {
  it.each([
    ["", ["Pro-Q 3", "Kontakt"]],
    ["FABFILTER.COM", ["Pro-Q 3"]],
    ["identifier", ["Pro-Q 3"]],
    ["native", ["Kontakt"]],
    ["identifier ", []],
    ["q 3 ", ["Pro-Q 3"]],
  ])("a search for %j shows %j", (typed, names) => {
    expect(view(typed).plugins.map((entry) => entry.name)).toEqual(names);
  });

  it("counts the view's groups and the plug-ins not installed here", () => {
    const all = view("");
    expect(all.groups.map((group) => group.name)).toEqual(["FabFilter", "Native Instruments"]);
    expect(all.missingCount).toBe(1);
    expect(view("pro").missingCount).toBe(0);
  });

  it("shows nothing without an active scan", () => {
    const empty = deriveLibraryView(undefined, [], new Map(), "");
    expect(empty.plugins).toEqual([]);
    expect(empty.groups).toEqual([]);
    expect(empty.missingCount).toBe(0);
  });
});
