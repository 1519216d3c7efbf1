// The window around the features: its status line, where focus goes after a change, the links it
// opens, and the work done once when it opens.
import type { FocusRequest } from "../../library/focus_request";
import type { WriteOutcome } from "../../library/local_data";

export interface WindowFields {
  status: string;
  /** Where focus goes once the screens have drawn the change that asked for it. */
  focusRequest: FocusRequest | null;
}

export interface WindowActions {
  /** The local load, the session, the update check, the vendor catalogue and the machine identity. */
  startUp(): Promise<void>;
  say(status: string): void;
  requestFocus(request: FocusRequest): void;
  clearFocusRequest(): void;
  /**
   * Reports a write that the local data refused: the change stays in memory for this session and
   * the status line says so. Answers whether the write went through.
   */
  reportWrite(write: WriteOutcome): boolean;
  openLink(url: string): Promise<void>;
  openSupportMail(): Promise<void>;
  openDownloadLink(link: string): Promise<void>;
}

export type WindowSlice = WindowFields & WindowActions;

export const initialWindow: WindowFields = { status: "", focusRequest: null };
