// Which neighbour takes the focus when a plug-in leaves the view.
import { describe, expect, test } from "vitest";
import { focusAfterRemoval } from "../focus_request";
import { pluginKey } from "../names";
import { plugin } from "./fixtures";

const proC = plugin({ name: "Pro-C 2", vendor: "FabFilter", paths: ["/p/Pro-C 2.clap"] });
const proQ = plugin({ name: "Pro-Q 3", vendor: "FabFilter", paths: ["/p/Pro-Q 3.vst3"] });
const proQ2 = plugin({ name: "Pro-Q 3", vendor: "FabFilter", paths: ["/q/Pro-Q 3.vst3"] });
const proR = plugin({ name: "Pro-R", vendor: "FabFilter", paths: ["/p/Pro-R.vst3"] });
const echo = plugin({ name: "EchoBoy", vendor: "Soundtoys", paths: ["/p/EchoBoy.vst3"] });
const room = plugin({ name: "ValhallaRoom", vendor: "Valhalla DSP", paths: ["/p/ValhallaRoom.vst3"] });

describe("focusAfterRemoval", () => {
  test.each([
    ["the next card of its group", [proC, proQ, proR], "", proQ, { target: "plugin", key: pluginKey(proR) }],
    [
      "the previous card when it was the last",
      [proC, proQ, echo],
      "",
      proQ,
      { target: "plugin", key: pluginKey(proC) },
    ],
    [
      "a card that leaves with it is skipped",
      [proC, proQ, proQ2],
      "",
      proQ,
      { target: "plugin", key: pluginKey(proC) },
    ],
    [
      "the next group when it was alone",
      [proC, echo, room],
      "",
      echo,
      { target: "vendor", name: "Valhalla DSP" },
    ],
    [
      "the previous group when it was the last",
      [proC, echo, room],
      "",
      room,
      { target: "vendor", name: "Soundtoys" },
    ],
    ["the library when nothing is left", [echo], "", echo, { target: "library" }],
    ["cards hidden by the search do not count", [proC, proQ, proR], "pro-q", proQ, { target: "library" }],
  ])("gives %s", (_, plugins, searchText, removed, expected) => {
    expect(focusAfterRemoval(plugins, searchText, removed)).toEqual(expected);
  });
});
