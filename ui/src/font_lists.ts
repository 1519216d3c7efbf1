// Narrows the stylesheet's font lists to the families this computer has. The lists name the
// system fonts of every platform, and WebKit asks the system for each missing family at every size
// and weight on the page before it can draw any text; on Linux that made the window's first paint
// markedly slower. The font chosen stays the same: it is the first listed family that exists,
// which a list without the missing ones still starts with.

/** The stylesheet's custom properties that hold font lists. */
const fontListProperties = ["--font", "--font-mono"];

/** Family names that CSS resolves itself, never through the installed fonts. */
const genericFamilies = new Set([
  "serif",
  "sans-serif",
  "monospace",
  "cursive",
  "fantasy",
  "system-ui",
  "math",
  "emoji",
  "fangsong",
]);

/** The families of a CSS font list, unquoted, in order. */
export function fontListFamilies(list: string): string[] {
  const families: string[] = [];
  let current = "";
  let quote: string | null = null;
  for (let index = 0; index < list.length; index += 1) {
    const character = list[index] as string;
    if (quote !== null) {
      if (character === "\\" && index + 1 < list.length) current += list[++index];
      else if (character === quote) quote = null;
      else current += character;
    } else if (character === '"' || character === "'") {
      quote = character;
    } else if (character === ",") {
      families.push(current);
      current = "";
    } else {
      current += character;
    }
  }
  families.push(current);
  return families.map((family) => family.trim().replace(/\s+/g, " ")).filter((family) => family !== "");
}

function quotedFamily(family: string): string {
  return genericFamilies.has(family.toLowerCase()) ? family : `"${family.replace(/["\\]/g, "\\$&")}"`;
}

/**
 * The list with only the families that `installed` holds (compared without regard to case) and
 * the generic ones; null when it would lose nothing.
 */
export function narrowFontList(list: string, installed: ReadonlySet<string>): string | null {
  const families = fontListFamilies(list);
  const kept = families.filter(
    (family) => genericFamilies.has(family.toLowerCase()) || installed.has(family.toLowerCase()),
  );
  if (kept.length === families.length || kept.length === 0) return null;
  return kept.map(quotedFamily).join(", ");
}

/** Sets the stylesheet's font lists on `root`, narrowed to the installed families. */
export function narrowFontLists(root: HTMLElement, installedFamilies: readonly string[]): void {
  const installed = new Set(installedFamilies.map((family) => family.toLowerCase()));
  const style = getComputedStyle(root);
  for (const property of fontListProperties) {
    const narrowed = narrowFontList(style.getPropertyValue(property), installed);
    if (narrowed !== null) root.style.setProperty(property, narrowed);
  }
}
