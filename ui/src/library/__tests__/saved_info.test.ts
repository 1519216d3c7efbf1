import { describe, expect, it } from "vitest";
import { emptyNote } from "../notes";
import { savedInfoRows } from "../saved_info";

describe("the saved-info card's rows", () => {
  it("leaves the card out for a note without content", () => {
    expect(savedInfoRows(undefined)).toBeNull();
    expect(savedInfoRows({ ...emptyNote(), notes: "   " })).toBeNull();
  });

  it("lists every present item in order, trimmed, with the licence key only as saved", () => {
    const note = {
      ...emptyNote(),
      authMethod: "serial_account",
      licenseManager: " Waves Central ",
      accountEmail: "me@example.com",
      username: "me",
      ilokUser: "ilok-me",
      licenseKey: "SECRET-KEY",
      password: " hunter2 ",
      challengeResponse: "Send the code",
      machineActivation: "Two machines",
      authNotes: "Dongle",
      notes: " Keep the installer. ",
    };
    expect(savedInfoRows(note)).toEqual([
      { label: "Authentication", value: "Serial + account", kind: "value" },
      { label: "License manager", value: "Waves Central", kind: "value" },
      { label: "Account email", value: "me@example.com", kind: "value" },
      { label: "Username", value: "me", kind: "value" },
      { label: "iLok user", value: "ilok-me", kind: "value" },
      { label: "License key", value: "Saved", kind: "value" },
      { label: "Password", value: "hunter2", kind: "password" },
      { label: "Challenge response", value: "Send the code", kind: "value" },
      { label: "Machine activation", value: "Two machines", kind: "value" },
      { label: "Auth notes", value: "Dongle", kind: "paragraph" },
      { label: "Notes", value: "Keep the installer.", kind: "paragraph" },
    ]);
  });

  it("shows a legacy text note as its notes", () => {
    expect(savedInfoRows("Serial in the e-mail")).toEqual([
      { label: "Notes", value: "Serial in the e-mail", kind: "paragraph" },
    ]);
  });
});
