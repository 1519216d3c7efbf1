import { describe, expect, it } from "vitest";
import { linkifyText } from "../linkify";

describe("linkifyText", () => {
  it.each([
    ["an empty text", "", []],
    [
      "a text without links",
      "Rescan plug-ins in your DAW.",
      [{ kind: "text", text: "Rescan plug-ins in your DAW." }],
    ],
    [
      "a link that ends a sentence",
      "Download it from https://www.fabfilter.com/download.",
      [
        { kind: "text", text: "Download it from " },
        { kind: "link", url: "https://www.fabfilter.com/download" },
        { kind: "text", text: "." },
      ],
    ],
    [
      "a run of punctuation after a link",
      "See http://a.example/x?!;",
      [
        { kind: "text", text: "See " },
        { kind: "link", url: "http://a.example/x" },
        { kind: "text", text: "?!;" },
      ],
    ],
    [
      "several links, one in brackets and one before a comma",
      "Try (https://a.example/one) or [http://b.example], https://c.example, then stop",
      [
        { kind: "text", text: "Try (" },
        { kind: "link", url: "https://a.example/one" },
        { kind: "text", text: ") or [" },
        { kind: "link", url: "http://b.example" },
        { kind: "text", text: "], " },
        { kind: "link", url: "https://c.example" },
        { kind: "text", text: ", then stop" },
      ],
    ],
    [
      "a scheme in mixed case",
      "Open HTTPS://Example.com/Path now",
      [
        { kind: "text", text: "Open " },
        { kind: "link", url: "HTTPS://Example.com/Path" },
        { kind: "text", text: " now" },
      ],
    ],
    [
      "a link glued to a word before it",
      "site:https://a.example",
      [
        { kind: "text", text: "site:" },
        { kind: "link", url: "https://a.example" },
      ],
    ],
    ["a scheme without a link's slashes", "http:/broken", [{ kind: "text", text: "http:/broken" }]],
  ])("cuts %s", (_, text, pieces) => {
    expect(linkifyText(text)).toEqual(pieces);
  });
});
