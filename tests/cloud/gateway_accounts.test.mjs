// Accounts through the real client library against the gateway: sign-up with and without
// confirmation, wrong passwords, refresh-token rotation, recovery through the outbox link (with a
// session in the link's fragment, or a one-time code for the client that asked),
// password change, sign-out, the API key and CORS.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { clientOf, createClient, followMailLink, mailsTo, startCluster, startGateway } from "./harness.mjs";

const resetPage = "http://127.0.0.1:9/reset-password";

async function signUpSignedIn(gateway, email, password = "first secret") {
  const client = clientOf(gateway);
  const { data, error } = await client.auth.signUp({ email, password });
  assert.equal(error, null);
  assert.ok(data.session);
  return client;
}

function assertAuthError(error, { status, code, message }) {
  assert.ok(error, "expected an error");
  assert.deepEqual(
    { status: error.status, code: error.code, message: error.message },
    { status, code, message },
  );
}

describe("accounts on the gateway", () => {
  let cluster;
  let gateway;
  let confirming;

  before(async () => {
    cluster = await startCluster();
    gateway = await startGateway({ cluster, redirectUrls: [resetPage] });
    confirming = await startGateway({ cluster, confirmEmail: true });
  });

  after(async () => {
    await gateway?.close();
    await confirming?.close();
    await cluster?.stop();
  });

  test("a new account without confirmation is signed in at once", async () => {
    const client = clientOf(gateway);
    const { data, error } = await client.auth.signUp({
      email: "  New.User@Example.com ",
      password: "first secret",
    });
    assert.equal(error, null);
    assert.equal(data.session.user.email, "new.user@example.com");
    const { data: current } = await client.auth.getUser();
    assert.equal(current.user.id, data.session.user.id);
    assert.deepEqual(await mailsTo(gateway, "new.user@example.com"), []);
  });

  test("a new account with confirmation signs in only after the mail's link", async () => {
    const client = clientOf(confirming);
    const { data, error } = await client.auth.signUp({
      email: "careful@example.com",
      password: "first secret",
    });
    assert.equal(error, null);
    assert.equal(data.session, null);
    assert.equal(data.user.email, "careful@example.com");
    const early = await client.auth.signInWithPassword({
      email: "careful@example.com",
      password: "first secret",
    });
    assertAuthError(early.error, {
      status: 400,
      code: "email_not_confirmed",
      message: "Email not confirmed",
    });

    const [mail] = await mailsTo(confirming, "careful@example.com");
    assert.equal(mail.kind, "signup");
    const landing = await followMailLink(mail.link);
    assert.equal(landing.status, 303);
    assert.equal(landing.target, `${confirming.url}/`);
    assert.equal(landing.fragment.get("type"), "signup");
    assert.ok(landing.fragment.get("access_token"));

    const signedIn = await client.auth.signInWithPassword({
      email: "careful@example.com",
      password: "first secret",
    });
    assert.equal(signedIn.error, null);
    assert.ok(signedIn.data.user.email_confirmed_at);
  });

  test("sign-up and sign-in refusals carry the codes the client branches on", async () => {
    await signUpSignedIn(gateway, "taken@example.com");
    const cases = [
      {
        call: (client) => client.auth.signUp({ email: "taken@example.com", password: "another secret" }),
        expected: { status: 422, code: "user_already_exists", message: "User already registered" },
      },
      {
        call: (client) => client.auth.signUp({ email: "short@example.com", password: "five5" }),
        expected: {
          status: 422,
          code: "weak_password",
          message: "Password should be at least 6 characters.",
        },
      },
      {
        call: (client) => client.auth.signUp({ email: "not an address", password: "first secret" }),
        expected: {
          status: 400,
          code: "validation_failed",
          message: "Unable to validate email address: invalid format",
        },
      },
      {
        call: (client) =>
          client.auth.signInWithPassword({ email: "taken@example.com", password: "wrong secret" }),
        expected: { status: 400, code: "invalid_credentials", message: "Invalid login credentials" },
      },
      {
        call: (client) =>
          client.auth.signInWithPassword({ email: "nobody@example.com", password: "first secret" }),
        expected: { status: 400, code: "invalid_credentials", message: "Invalid login credentials" },
      },
    ];
    for (const { call, expected } of cases) {
      const { data, error } = await call(clientOf(gateway));
      assertAuthError(error, expected);
      assert.equal(data.session, null);
    }
  });

  test("a refresh token works once: the old one is refused and its reuse ends the session", async () => {
    const client = await signUpSignedIn(gateway, "rotating@example.com");
    const { data: first } = await client.auth.getSession();
    const refreshed = await client.auth.refreshSession();
    assert.equal(refreshed.error, null);
    assert.notEqual(refreshed.data.session.refresh_token, first.session.refresh_token);

    const replay = await clientOf(gateway).auth.refreshSession({
      refresh_token: first.session.refresh_token,
    });
    assertAuthError(replay.error, {
      status: 400,
      code: "refresh_token_already_used",
      message: "Invalid Refresh Token: Already Used",
    });
    const afterReplay = await clientOf(gateway).auth.refreshSession({
      refresh_token: refreshed.data.session.refresh_token,
    });
    assertAuthError(afterReplay.error, {
      status: 400,
      code: "refresh_token_not_found",
      message: "Invalid Refresh Token: Refresh Token Not Found",
    });
  });

  test("a recovery mail's link leads to a session that can set a new password", async () => {
    await signUpSignedIn(gateway, "forgetful@example.com", "old secret");
    const client = clientOf(gateway);
    const asked = await client.auth.resetPasswordForEmail("forgetful@example.com", { redirectTo: resetPage });
    assert.equal(asked.error, null);
    const [mail] = await mailsTo(gateway, "forgetful@example.com");
    assert.equal(mail.kind, "recovery");

    const landing = await followMailLink(mail.link);
    assert.equal(landing.target, resetPage);
    assert.equal(landing.fragment.get("type"), "recovery");
    const restored = await client.auth.setSession({
      access_token: landing.fragment.get("access_token"),
      refresh_token: landing.fragment.get("refresh_token"),
    });
    assert.equal(restored.error, null);
    assert.equal(restored.data.user.email, "forgetful@example.com");

    const same = await client.auth.updateUser({ password: "old secret" });
    assertAuthError(same.error, {
      status: 422,
      code: "same_password",
      message: "New password should be different from the old password.",
    });
    const updated = await client.auth.updateUser({ password: "new secret" });
    assert.equal(updated.error, null);
    const withOld = await clientOf(gateway).auth.signInWithPassword({
      email: "forgetful@example.com",
      password: "old secret",
    });
    assertAuthError(withOld.error, {
      status: 400,
      code: "invalid_credentials",
      message: "Invalid login credentials",
    });
    const withNew = await clientOf(gateway).auth.signInWithPassword({
      email: "forgetful@example.com",
      password: "new secret",
    });
    assert.equal(withNew.error, null);

    const again = await followMailLink(mail.link);
    assert.equal(again.fragment.get("error_code"), "otp_expired");
    assert.equal(again.fragment.get("access_token"), null);
  });

  test("a recovery asked with a code challenge gives a one-time code that only the asking client can exchange", async () => {
    await signUpSignedIn(gateway, "careful-reset@example.com", "old secret");
    const kept = new Map();
    const storage = {
      getItem: (key) => kept.get(key) ?? null,
      setItem: (key, value) => kept.set(key, value),
      removeItem: (key) => kept.delete(key),
    };
    const client = createClient(gateway.url, gateway.publishableKey, {
      auth: {
        flowType: "pkce",
        storage,
        persistSession: true,
        autoRefreshToken: false,
        detectSessionInUrl: false,
      },
    });
    const events = [];
    client.auth.onAuthStateChange((event) => events.push(event));
    const asked = await client.auth.resetPasswordForEmail("careful-reset@example.com", {
      redirectTo: resetPage,
    });
    assert.equal(asked.error, null);
    const [mail] = await mailsTo(gateway, "careful-reset@example.com");
    const answer = await fetch(mail.link, { redirect: "manual" });
    const landing = new URL(answer.headers.get("location"));
    assert.deepEqual([landing.origin + landing.pathname, landing.hash], [resetPage, ""]);
    const code = landing.searchParams.get("code");
    assert.match(code, /^[0-9a-f-]{36}$/);

    const exchange = (auth_code, code_verifier) =>
      fetch(`${gateway.url}/auth/v1/token?grant_type=pkce`, {
        method: "POST",
        headers: { apikey: gateway.publishableKey, "content-type": "application/json" },
        body: JSON.stringify({ auth_code, code_verifier }),
      }).then(async (reply) => [reply.status, (await reply.json()).code]);
    const exchanged = await client.auth.exchangeCodeForSession(code);
    assert.equal(exchanged.error, null);
    assert.equal(exchanged.data.user.email, "careful-reset@example.com");
    assert.ok(events.includes("PASSWORD_RECOVERY"), events.join(", "));
    assert.equal((await client.auth.updateUser({ password: "new secret" })).error, null);
    assert.deepEqual(await exchange(code, "any verifier of at least forty-three characters, really"), [
      404,
      "flow_state_not_found",
    ]);

    // Another client's code cannot be exchanged without its verifier, and is spent by the try.
    await clientOf(gateway).auth.resetPasswordForEmail("careful-reset@example.com", {
      redirectTo: resetPage,
    });
    await client.auth.resetPasswordForEmail("careful-reset@example.com", { redirectTo: resetPage });
    const latest = (await mailsTo(gateway, "careful-reset@example.com")).at(-1);
    const stolen = new URL((await fetch(latest.link, { redirect: "manual" })).headers.get("location"));
    const code2 = stolen.searchParams.get("code");
    assert.deepEqual(await exchange(code2, "a verifier that another client made up, long enough"), [
      403,
      "bad_code_verifier",
    ]);
    assert.equal((await client.auth.exchangeCodeForSession(code2)).error?.code, "flow_state_not_found");
    const withNew = await clientOf(gateway).auth.signInWithPassword({
      email: "careful-reset@example.com",
      password: "new secret",
    });
    assert.equal(withNew.error, null);
  });

  test("recovery answers alike for unknown addresses and sends their links only to allowed pages", async () => {
    const unknown = await clientOf(gateway).auth.resetPasswordForEmail("stranger@example.com", {
      redirectTo: resetPage,
    });
    assert.equal(unknown.error, null);
    assert.deepEqual(await mailsTo(gateway, "stranger@example.com"), []);

    await signUpSignedIn(gateway, "targeted@example.com");
    await clientOf(gateway).auth.resetPasswordForEmail("targeted@example.com", {
      redirectTo: "https://attacker.example/steal",
    });
    const [mail] = await mailsTo(gateway, "targeted@example.com");
    assert.equal((await followMailLink(mail.link)).target, `${gateway.url}/`);
  });

  test("signing out ends the session: its tokens no longer reach the account", async () => {
    const client = await signUpSignedIn(gateway, "leaving@example.com");
    const { data } = await client.auth.getSession();
    const { access_token: accessToken, refresh_token: refreshToken } = data.session;
    assert.equal((await client.auth.signOut()).error, null);
    assert.equal((await client.auth.getSession()).data.session, null);

    const user = await clientOf(gateway).auth.getUser(accessToken);
    assert.equal(user.error?.name, "AuthSessionMissingError");
    const refreshed = await clientOf(gateway).auth.refreshSession({ refresh_token: refreshToken });
    assert.equal(refreshed.error?.code, "refresh_token_not_found");
  });

  test("requests need the publishable key, and only the application's page gets CORS answers", async () => {
    const cases = [
      { headers: {}, status: 401, message: "No API key found in request" },
      { headers: { apikey: "sb_publishable_wrong" }, status: 401, message: "Invalid API key" },
      { headers: { apikey: gateway.publishableKey }, status: 200, message: undefined },
    ];
    for (const { headers, status, message } of cases) {
      const answer = await fetch(`${gateway.url}/auth/v1/settings`, { headers });
      assert.equal(answer.status, status);
      assert.equal((await answer.json()).message, message);
    }
    const preflight = (origin) =>
      fetch(`${gateway.url}/rest/v1/scans`, {
        method: "OPTIONS",
        headers: {
          Origin: origin,
          "Access-Control-Request-Method": "POST",
          "Access-Control-Request-Headers": "apikey, prefer",
        },
      });
    const fromApp = await preflight("rackward://app");
    assert.equal(fromApp.headers.get("access-control-allow-origin"), "rackward://app");
    assert.equal(fromApp.headers.get("access-control-allow-headers"), "apikey, prefer");
    const fromElsewhere = await preflight("https://elsewhere.example");
    assert.equal(fromElsewhere.headers.get("access-control-allow-origin"), null);
  });
});
