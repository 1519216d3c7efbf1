// The rows of the "Your saved info" card that the Reinstall Wizard shows beside a plan: what the
// user saved in a plug-in's reinstall note, with the licence key and the password kept hidden.
import type { NoteTextField } from "./notes";
import { authMethodLabel, normalizeNote, noteHasContent } from "./notes";

/** One row of the card: a label over a value, the hidden password, or a full-width paragraph. */
export interface SavedInfoRow {
  label: string;
  value: string;
  kind: "value" | "password" | "paragraph";
}

const textRows: ReadonlyArray<{ field: NoteTextField; label: string; kind: SavedInfoRow["kind"] }> = [
  { field: "licenseManager", label: "License manager", kind: "value" },
  { field: "accountEmail", label: "Account email", kind: "value" },
  { field: "username", label: "Username", kind: "value" },
  { field: "ilokUser", label: "iLok user", kind: "value" },
];

const laterRows: ReadonlyArray<{ field: NoteTextField; label: string; kind: SavedInfoRow["kind"] }> = [
  { field: "challengeResponse", label: "Challenge response", kind: "value" },
  { field: "machineActivation", label: "Machine activation", kind: "value" },
  { field: "authNotes", label: "Auth notes", kind: "paragraph" },
  { field: "notes", label: "Notes", kind: "paragraph" },
];

/**
 * The card's rows for a note value, in order; null when the note says nothing and the card is
 * left out. The password row carries the trimmed password, which the card hides until "Show".
 */
export function savedInfoRows(value: unknown): SavedInfoRow[] | null {
  return noteRows(value, "Saved");
}

/**
 * The rows of one version of a note beside another (a note changed on two computers): as the card
 * has them, but with the licence key itself, so that the two can be told apart.
 */
export function noteVersionRows(value: unknown): SavedInfoRow[] | null {
  return noteRows(value, null);
}

/** The rows of a note; `licenseKeyShown` stands for the licence key, or null to show the key itself. */
function noteRows(value: unknown, licenseKeyShown: string | null): SavedInfoRow[] | null {
  if (!noteHasContent(value)) return null;
  const note = normalizeNote(value);
  const rows: SavedInfoRow[] = [];
  const addFields = (table: typeof textRows) => {
    for (const { field, label, kind } of table) {
      const text = note[field].trim();
      if (text !== "") rows.push({ label, value: text, kind });
    }
  };
  if (note.authMethod !== "none") {
    rows.push({ label: "Authentication", value: authMethodLabel(note.authMethod), kind: "value" });
  }
  addFields(textRows);
  if (note.licenseKey.trim() !== "")
    rows.push({ label: "License key", value: licenseKeyShown ?? note.licenseKey.trim(), kind: "value" });
  if (note.password.trim() !== "")
    rows.push({ label: "Password", value: note.password.trim(), kind: "password" });
  addFields(laterRows);
  return rows;
}

/** What the card shows for a hidden password. */
export const hiddenPassword = "••••••••";
