import { describe, expect, it } from "vitest";
import { notePrivacyText } from "../note_privacy";

describe("the notes dialog's privacy line", () => {
  it.each([
    [false, false, "Sealed and kept on this computer only."],
    [false, true, "Sealed and kept on this computer only."],
    [true, false, "Sealed and kept on this computer only until cloud notes are unlocked."],
    [
      true,
      true,
      "Sealed on this computer and in your cloud account: only you can open it, on computers where you sign in.",
    ],
  ])(
    "says who can read a note when signed in is %s and the cloud key ready is %s",
    (signedIn, ready, text) => {
      expect(notePrivacyText(signedIn, ready)).toBe(text);
    },
  );
});
