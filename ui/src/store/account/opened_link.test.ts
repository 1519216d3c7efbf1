import { describe, expect, it } from "vitest";
import { memoryBackend } from "../../cloud/memory_backend_for_tests";
import type { OpenedLink } from "../../library/opened_link";
import { cloudOver, makeTestStore } from "../test_support";

const recovery = (userId: string) => ({
  access_token: userId,
  refresh_token: "refresh",
  token_type: "bearer" as const,
});

describe("a password reset link opened in the window", () => {
  it.each<[string, OpenedLink, object, boolean]>([
    [
      "a one-time code",
      { action: "reset-password", code: "code-for-user-1" },
      { mode: "reset", email: "me@example.com", message: "Enter a new password for your Rackward account." },
      true,
    ],
    [
      "the recovery session",
      { action: "reset-password", session: recovery("user-1") },
      { mode: "reset", email: "me@example.com", message: "Enter a new password for your Rackward account." },
      true,
    ],
    [
      "a code the auth server does not know",
      { action: "reset-password", code: "used-already" },
      { mode: "forgot", message: "invalid flow state, no valid flow state found" },
      false,
    ],
    [
      "the auth server's refusal",
      {
        action: "reset-password",
        failure: {
          error: "access_denied",
          code: "otp_expired",
          description: "Email link is invalid or has expired",
        },
      },
      { mode: "forgot", message: "Email link is invalid or has expired" },
      false,
    ],
  ])(
    "with %s opens the account dialog as it should, never signed in quietly",
    async (_, link, dialog, held) => {
      const backend = memoryBackend();
      backend.addAccount("me@example.com", "studio-secret");
      const test = makeTestStore({ cloud: cloudOver(backend) });
      await test.state().account.openLink(link);
      const { account } = test.state();
      expect(account.dialog).toMatchObject({ open: true, ...dialog });
      expect(account.session?.email ?? null).toBe(held ? "me@example.com" : null);
      expect(account.busy).toBe(false);
    },
  );
});
