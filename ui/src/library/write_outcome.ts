// The outcome of a write to the local data, which the window reports instead of throwing.

/**
 * The result of a write: a refused one names what was being written and carries the reason (the
 * native side's error text, or a `NoteSealingError`).
 */
export type WriteOutcome = { ok: true } | { ok: false; key: string; error: unknown };

/** The outcome of a write that went through. */
export const writeSucceeded: WriteOutcome = Object.freeze({ ok: true });
