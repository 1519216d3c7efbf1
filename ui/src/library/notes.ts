// Reinstall notes: the note record, its keys, the authentication methods, the cloud text form and
// the summary shown on the library's cards.
import { nameKey } from "./names";
import type { LibraryPlugin } from "./records";
import { unknownVendor } from "./records";
import { isRecord, parseJson, textOf } from "./values";
import { displayVendor } from "./vendors";

/** A structured reinstall note; members it does not name are carried along. */
export interface ReinstallNote {
  authMethod: string;
  licenseKey: string;
  accountEmail: string;
  username: string;
  password: string;
  ilokUser: string;
  licenseManager: string;
  challengeResponse: string;
  machineActivation: string;
  authNotes: string;
  notes: string;
  [member: string]: unknown;
}

/** The ten text fields of a note, in order (everything but `authMethod`). */
const noteTextFields = [
  "licenseKey",
  "accountEmail",
  "username",
  "password",
  "ilokUser",
  "licenseManager",
  "challengeResponse",
  "machineActivation",
  "authNotes",
  "notes",
] as const;

export type NoteTextField = (typeof noteTextFields)[number];

/** A note value as the notes map holds it: a `ReinstallNote` or a legacy plain text. */
export type NoteValue = ReinstallNote | string;

/** Note key to note value. Values read from storage or the cloud may be of any shape. */
export type NotesMap = Record<string, unknown>;

/** Note key to the ISO time of the note's last change; deleted notes keep their entry. */
export type NoteTimes = Record<string, string>;

/** One input of the notes dialog. */
export interface NoteInput {
  field: NoteTextField;
  label: string;
  kind: "line" | "secret" | "lines";
  placeholder: string;
}

/** One authentication method: its stored value, its label and the inputs the dialog offers. */
export interface AuthMethod {
  value: string;
  label: string;
  inputs: readonly NoteInput[];
}

const serialInput: NoteInput = {
  field: "licenseKey",
  label: "License Key",
  kind: "line",
  placeholder: "Enter serial or license key",
};

/** The authentication methods, in the order in which the dialog offers them. */
export const authMethods: readonly AuthMethod[] = [
  { value: "none", label: "None", inputs: [] },
  { value: "license_key", label: "License key", inputs: [serialInput] },
  {
    value: "account_login",
    label: "Username / password",
    inputs: [
      {
        field: "username",
        label: "Username / Email",
        kind: "line",
        placeholder: "Account username or email",
      },
      { field: "password", label: "Password", kind: "secret", placeholder: "Optional" },
    ],
  },
  {
    value: "serial_account",
    label: "Serial + account",
    inputs: [
      { ...serialInput, label: "License Key / Serial" },
      { field: "accountEmail", label: "Account Email", kind: "line", placeholder: "Account email" },
    ],
  },
  {
    value: "ilok",
    label: "iLok",
    inputs: [{ field: "ilokUser", label: "iLok Username", kind: "line", placeholder: "iLok username" }],
  },
  {
    value: "license_manager",
    label: "License manager",
    inputs: [
      {
        field: "licenseManager",
        label: "License Manager",
        kind: "line",
        placeholder: "Waves Central, Native Access, Softube Central, etc.",
      },
    ],
  },
  {
    value: "challenge_response",
    label: "Challenge response",
    inputs: [
      {
        field: "challengeResponse",
        label: "Challenge / Response Details",
        kind: "lines",
        placeholder: "Add challenge/response instructions or saved response details",
      },
    ],
  },
  {
    value: "machine_activation",
    label: "Machine activation",
    inputs: [
      {
        field: "machineActivation",
        label: "Machine Activation Details",
        kind: "lines",
        placeholder: "Add machine activation instructions",
      },
    ],
  },
  {
    value: "other",
    label: "Other",
    inputs: [
      {
        field: "authNotes",
        label: "Authentication Details",
        kind: "lines",
        placeholder: "Describe the authorization method",
      },
    ],
  },
];

/** The input that the notes dialog always shows last. */
export const additionalNotesInput: NoteInput = {
  field: "notes",
  label: "Additional Notes",
  kind: "lines",
  placeholder: "Install details, reminders, setup tips, or anything useful for rebuilding later...",
};

/** The label of a method; a value the table does not hold gives "None". */
export function authMethodLabel(value: string): string {
  return authMethods.find((method) => method.value === value)?.label ?? "None";
}

/** The note key of a vendor group. */
export function vendorNoteKey(vendorName: string): string {
  return `vendor:${(textOf(vendorName) || unknownVendor).toLowerCase()}`;
}

/** The note key of a plug-in: its display vendor and its name key. */
export function pluginNoteKey(plugin: Partial<LibraryPlugin>): string {
  const vendor = displayVendor(plugin) || unknownVendor;
  return `plugin:${vendor.toLowerCase()}:${nameKey(textOf(plugin.name))}`;
}

/** The note with every field at its default. */
export function emptyNote(): ReinstallNote {
  return {
    authMethod: "none",
    licenseKey: "",
    accountEmail: "",
    username: "",
    password: "",
    ilokUser: "",
    licenseManager: "",
    challengeResponse: "",
    machineActivation: "",
    authNotes: "",
    notes: "",
  };
}

/**
 * A `ReinstallNote` from any note value: a text becomes the free notes, an object is laid over the
 * empty note. Fields that are not text (null, say, in a damaged cloud row) take their defaults.
 */
export function normalizeNote(value: unknown): ReinstallNote {
  const note = emptyNote();
  if (typeof value === "string") return { ...note, notes: value };
  if (!isRecord(value)) return note;
  const merged: ReinstallNote = { ...note, ...value, authMethod: textOf(value.authMethod) || "none" };
  for (const field of noteTextFields) merged[field] = textOf(value[field]);
  return merged;
}

/** Whether a note value says anything: a non-blank field, or a method other than "none". */
export function noteHasContent(value: unknown): boolean {
  const note = normalizeNote(value);
  return note.authMethod !== "none" || noteTextFields.some((field) => note[field].trim() !== "");
}

/** The cloud text of a note value: a legacy text as it stands, a note as versioned JSON. */
export function serializeNote(value: unknown): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return value;
  const { rackwardNoteVersion: _version, ...note } = normalizeNote(value);
  return JSON.stringify({ rackwardNoteVersion: 2, ...note });
}

/** A note value from its cloud text: versioned JSON gives a note, any other text stays a legacy text. */
export function parseStoredNote(value: unknown): NoteValue {
  if (typeof value !== "string") return normalizeNote(value);
  const parsed = parseJson(value);
  if (parsed.ok && isRecord(parsed.value) && parsed.value.rackwardNoteVersion === 2) {
    const { rackwardNoteVersion: _version, ...note } = parsed.value;
    return normalizeNote(note);
  }
  return value;
}

/** The lines shown for a note on the library's cards; never the licence key or the password. */
export function noteSummary(value: unknown): string {
  if (!noteHasContent(value)) return "";
  const note = normalizeNote(value);
  const field = (name: NoteTextField) => note[name].trim();
  const lines: string[] = [];
  if (note.authMethod !== "none") lines.push(`Authentication: ${authMethodLabel(note.authMethod)}`);
  if (field("licenseManager")) lines.push(`Manager: ${field("licenseManager")}`);
  if (field("accountEmail")) lines.push(`Account: ${field("accountEmail")}`);
  if (field("username")) lines.push(`Username: ${field("username")}`);
  if (field("ilokUser")) lines.push(`iLok: ${field("ilokUser")}`);
  if (field("licenseKey")) lines.push("License key saved");
  if (field("password")) lines.push("Password saved");
  if (field("authNotes")) lines.push(`Auth notes: ${field("authNotes")}`);
  if (field("notes")) lines.push(field("notes"));
  return lines.join("\n");
}
