// The stylesheet's colour pairs keep a contrast of at least 4.5:1 in both colour schemes: each pair
// is read from the rule that draws it and its colours from the scheme's variables, so a changed
// colour or rule is measured again.
import { describe, expect, test } from "vitest";
import stylesheet from "./styles.css?raw";

const darkStart = stylesheet.indexOf("@media (prefers-color-scheme: dark)");
const darkEnd = stylesheet.indexOf("\n}\n", darkStart);
const darkPart = stylesheet.slice(darkStart, darkEnd);
const rules = stylesheet.slice(0, darkStart) + stylesheet.slice(darkEnd);

type Rgba = [number, number, number, number];

function variablesOf(block: string): Map<string, string> {
  return new Map(
    Array.from(block.matchAll(/(--[\w-]+):\s*([^;]+);/g), (match) => [
      match[1] ?? "",
      (match[2] ?? "").trim(),
    ]),
  );
}

function firstBlock(text: string, selector: string): string {
  const start = text.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`the stylesheet has no rule ${selector}`);
  return text.slice(start, text.indexOf("}", start));
}

const light = variablesOf(firstBlock(stylesheet, ":root"));
const dark = new Map([...light, ...variablesOf(firstBlock(darkPart, ":root"))]);

function colour(value: string, scheme: Map<string, string>): Rgba {
  const reference = /^var\((--[\w-]+)\)$/.exec(value);
  if (reference) {
    const resolved = scheme.get(reference[1] ?? "");
    if (!resolved) throw new Error(`no variable ${reference[1]}`);
    return colour(resolved, scheme);
  }
  const hex = /^#([0-9a-f]{6})$/i.exec(value);
  if (hex) {
    const digits = hex[1] ?? "";
    return [0, 2, 4].map((at) => Number.parseInt(digits.slice(at, at + 2), 16)).concat(1) as Rgba;
  }
  const rgba = /^rgba\(([\d.]+),\s*([\d.]+),\s*([\d.]+),\s*([\d.]+)\)$/.exec(value);
  if (rgba) return [Number(rgba[1]), Number(rgba[2]), Number(rgba[3]), Number(rgba[4])];
  throw new Error(`cannot read the colour ${value}`);
}

/** Paints the layers bottom first: an opaque base, then translucent tints. */
function paint(layers: Rgba[]): Rgba {
  return layers.reduce((below, [red, green, blue, alpha]) => [
    red * alpha + below[0] * (1 - alpha),
    green * alpha + below[1] * (1 - alpha),
    blue * alpha + below[2] * (1 - alpha),
    1,
  ]);
}

function luminance([red, green, blue]: Rgba): number {
  const linear = (channel: number) => {
    const value = channel / 255;
    return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

function contrast(one: Rgba, other: Rgba): number {
  const [lighter, darker] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return ((lighter ?? 0) + 0.05) / ((darker ?? 0) + 0.05);
}

/** The value the rule gives a property (the dark scheme only changes variables). */
function declared(selector: string, property: string): string {
  const match = new RegExp(`(?:;|\\{)\\s*${property}:\\s*([^;]+);`).exec(firstBlock(rules, selector));
  if (!match?.[1]) throw new Error(`${selector} sets no ${property}`);
  return match[1].trim();
}

interface Pair {
  what: string;
  text: string;
  /** The layers behind the text, bottom first. */
  behind: string[];
}

const pairs: Pair[] = [
  { what: "body text on the window", text: "var(--text)", behind: ["var(--bg)"] },
  { what: "body text on cards", text: "var(--text)", behind: ["var(--surface)"] },
  { what: "secondary text on the window", text: "var(--text-secondary)", behind: ["var(--bg)"] },
  { what: "secondary text on cards", text: "var(--text-secondary)", behind: ["var(--surface)"] },
  {
    what: "secondary text on raised boxes",
    text: "var(--text-secondary)",
    behind: ["var(--surface-raised)"],
  },
  { what: "tags", text: declared(".tag", "color"), behind: [declared(".tag", "background")] },
  {
    what: "secondary text on tinted panels",
    text: declared(
      ".backup-prompt,\n.cloud-choices,\n.note-conflict,\n.callout,\n.mode-card.is-chosen",
      "--text-secondary",
    ),
    behind: ["var(--surface)", "var(--accent-tint)"],
  },
  {
    what: "primary buttons",
    text: declared(".button--primary", "color"),
    behind: [declared(".button--primary", "background")],
  },
  {
    what: "danger buttons",
    text: declared(".button--danger", "color"),
    behind: [declared(".button--danger", "background")],
  },
  {
    what: "the Installed label",
    text: declared(".button--installed:disabled", "color"),
    behind: ["var(--surface)"],
  },
  {
    what: "the Edited badge",
    text: declared(".badge--accent", "color"),
    behind: ["var(--surface)", declared(".badge--accent", "background")],
  },
  {
    what: "a note button with a note",
    text: declared(".note-button.has-note", "color"),
    behind: ["var(--surface)", declared(".note-button.has-note", "background")],
  },
  {
    what: "vendor initials",
    text: declared(".entity-icon", "color"),
    behind: ["var(--surface)", declared(".entity-icon", "background")],
  },
  {
    what: "dialog symbols",
    text: declared(".dialog__symbol", "color"),
    behind: ["var(--surface)", declared(".dialog__symbol", "background")],
  },
  {
    what: "quiet danger buttons",
    text: declared(".button--danger-quiet", "color"),
    behind: ["var(--surface)"],
  },
  { what: "the support link", text: declared(".footer__support", "color"), behind: ["var(--bg)"] },
];

describe.each([
  ["light", light],
  ["dark", dark],
])("in the %s scheme", (_, scheme) => {
  test.each(pairs)("$what keep a contrast of at least 4.5:1", ({ text, behind }) => {
    const background = paint(behind.map((layer) => colour(layer, scheme)));
    expect(contrast(colour(text, scheme), background)).toBeGreaterThanOrEqual(4.5);
  });
});

test("the measure itself gives the known ratios of black, white and the design's grey", () => {
  const white = colour("#ffffff", light);
  expect(contrast(colour("#000000", light), white)).toBeCloseTo(21, 5);
  expect(contrast(colour("#6e6e73", light), white)).toBeCloseTo(5.07, 2);
  expect(contrast(paint([white, colour("rgba(0, 0, 0, 0.5)", light)]), white)).toBeCloseTo(3.98, 2);
});
