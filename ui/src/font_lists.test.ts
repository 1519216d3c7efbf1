// The stylesheet's font lists keep, in their order, only the families a computer has and the
// generic ones, so that the first family drawn is the one the full list gives.
import { describe, expect, test } from "vitest";
import { fontListFamilies, narrowFontList } from "./font_lists";
import stylesheet from "./styles.css?raw";

function listOf(property: string): string {
  const match = new RegExp(`${property}:([^;]+);`).exec(stylesheet);
  if (!match?.[1]) throw new Error(`the stylesheet sets no ${property}`);
  return match[1];
}

const lowerCase = (...families: string[]) => new Set(families.map((family) => family.toLowerCase()));

describe("narrowFontList", () => {
  test.each([
    ["--font", ["DejaVu Sans", "DejaVu Sans Mono"], "sans-serif"],
    ["--font", ["Cantarell", "Noto Sans", "DejaVu Sans"], '"Cantarell", "Noto Sans", sans-serif'],
    ["--font", ["Noto Sans"], '"Noto Sans", sans-serif'],
    ["--font", ["Segoe UI", "Noto Sans"], '"Segoe UI", "Noto Sans", sans-serif'],
    ["--font-mono", ["DejaVu Sans", "DejaVu Sans Mono"], '"DejaVu Sans Mono", monospace'],
    ["--font-mono", ["Menlo"], '"Menlo", monospace'],
  ])("the stylesheet's %s on a computer with %j becomes %s", (property, installed, narrowed) => {
    expect(narrowFontList(listOf(property), lowerCase(...installed))).toBe(narrowed);
  });

  test("names are compared without regard to case", () => {
    expect(narrowFontList('"Noto Sans", Arial, serif', lowerCase("NOTO SANS"))).toBe('"Noto Sans", serif');
  });

  test("a list that would lose nothing, or everything, is left as it stands", () => {
    expect(narrowFontList('"Noto Sans", sans-serif', lowerCase("Noto Sans"))).toBeNull();
    expect(narrowFontList("Cantarell, Arial", lowerCase("Noto Sans"))).toBeNull();
  });

  test("quotes and backslashes in a kept name are written back escaped", () => {
    expect(narrowFontList('"A \\"B\\" C", Missing, serif', lowerCase('A "B" C'))).toBe(
      '"A \\"B\\" C", serif',
    );
  });
});

describe("fontListFamilies", () => {
  test.each([
    ['-apple-system, "SF Pro Text",\n    sans-serif', ["-apple-system", "SF Pro Text", "sans-serif"]],
    ["Helvetica   Neue, 'Comma, Inside', serif", ["Helvetica Neue", "Comma, Inside", "serif"]],
    ['"Back\\\\slash", monospace', ["Back\\slash", "monospace"]],
    [" , serif,", ["serif"]],
  ])("%j holds %j", (list, families) => {
    expect(fontListFamilies(list)).toEqual(families);
  });
});
