// The auth side: e-mail and password accounts with sign-up (confirmation on or off), password and
// refresh-token grants with rotation, recovery (implicit, or with a code challenge and a one-time
// code) and confirmation links through the outbox, the user's own record, and sign-out. Answers
// carry the codes and statuses the client branches on.
import { createHash, randomBytes, randomUUID, timingSafeEqual } from "node:crypto";
import { HttpError, readJsonBody, sendEmpty, sendJson } from "./http_exchange.mjs";
import { signToken, TokenError, verifyToken } from "./json_web_token.mjs";
import { hashPassword, passwordMatches } from "./passwords.mjs";

const minimumPasswordLength = 6;
const maximumPasswordLength = 72;
const recoveryLinkSeconds = 3600;
// How long the one-time code of a PKCE recovery can be exchanged after the mail link's visit.
const authCodeSeconds = 300;
const confirmationLinkSeconds = 86400;
const authBodyLimit = 64 * 1024;
// Checked when an address has no account, so that a wrong address takes as long as a wrong password.
const unknownUserHash = hashPassword(randomBytes(16).toString("hex"));

function authError(status, code, message, extra = {}) {
  return new HttpError(status, { code, error_code: code, msg: message, ...extra });
}

const invalidCredentials = () => authError(400, "invalid_credentials", "Invalid login credentials");

function newToken() {
  return randomBytes(32).toString("base64url");
}

function digest(token) {
  return createHash("sha256").update(String(token)).digest("hex");
}

function isoTime(value) {
  return value instanceof Date ? value.toISOString() : (value ?? null);
}

function normalizedEmail(value) {
  const email = typeof value === "string" ? value.trim().toLowerCase() : "";
  if (email.length > 254 || !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email)) {
    throw authError(400, "validation_failed", "Unable to validate email address: invalid format");
  }
  return email;
}

function checkNewPassword(password) {
  if (typeof password !== "string" || password === "") {
    throw authError(422, "validation_failed", "Password is required");
  }
  if ([...password].length < minimumPasswordLength) {
    throw authError(
      422,
      "weak_password",
      `Password should be at least ${minimumPasswordLength} characters.`,
      {
        weak_password: { reasons: ["length"] },
      },
    );
  }
  if (Buffer.byteLength(password) > maximumPasswordLength) {
    throw authError(
      422,
      "validation_failed",
      `Password cannot be longer than ${maximumPasswordLength} characters`,
    );
  }
}

function metadataOf(value) {
  return value !== null && typeof value === "object" && !Array.isArray(value) ? value : {};
}

/** The user as the auth server shows it to its owner. */
export function userRecord(row) {
  const confirmedAt = isoTime(row.email_confirmed_at);
  return {
    id: row.id,
    aud: "authenticated",
    role: "authenticated",
    email: row.email,
    email_confirmed_at: confirmedAt,
    phone: "",
    confirmation_sent_at: isoTime(row.confirmation_sent_at),
    recovery_sent_at: isoTime(row.recovery_sent_at),
    confirmed_at: confirmedAt,
    last_sign_in_at: isoTime(row.last_sign_in_at),
    app_metadata: { provider: "email", providers: ["email"], ...metadataOf(row.raw_app_meta_data) },
    user_metadata: metadataOf(row.raw_user_meta_data),
    identities: [
      {
        identity_id: row.id,
        id: row.id,
        user_id: row.id,
        identity_data: { email: row.email, email_verified: confirmedAt !== null, sub: row.id },
        provider: "email",
        created_at: isoTime(row.created_at),
        updated_at: isoTime(row.updated_at),
        email: row.email,
      },
    ],
    created_at: isoTime(row.created_at),
    updated_at: isoTime(row.updated_at),
    is_anonymous: false,
  };
}

export function createAuthService({
  pool,
  jwtSecret,
  publicUrl,
  confirmEmail,
  outbox,
  siteUrl,
  redirectUrls,
  accessTokenSeconds,
}) {
  async function transaction(work) {
    const client = await pool.connect();
    try {
      await client.query("begin");
      const result = await work(client);
      await client.query("commit");
      return result;
    } catch (error) {
      await client.query("rollback").catch(() => {});
      throw error;
    } finally {
      client.release();
    }
  }

  function accessToken(user, sessionId, method) {
    const now = Math.floor(Date.now() / 1000);
    const record = userRecord(user);
    return {
      expiresAt: now + accessTokenSeconds,
      token: signToken(
        {
          iss: `${publicUrl()}/auth/v1`,
          sub: user.id,
          aud: "authenticated",
          exp: now + accessTokenSeconds,
          iat: now,
          email: user.email,
          phone: "",
          app_metadata: record.app_metadata,
          user_metadata: record.user_metadata,
          role: "authenticated",
          aal: "aal1",
          amr: [{ method, timestamp: now }],
          session_id: sessionId,
          is_anonymous: false,
        },
        jwtSecret,
      ),
    };
  }

  function sessionBody(user, sessionId, refreshToken, method) {
    const access = accessToken(user, sessionId, method);
    return {
      access_token: access.token,
      token_type: "bearer",
      expires_in: accessTokenSeconds,
      expires_at: access.expiresAt,
      refresh_token: refreshToken,
      user: userRecord(user),
    };
  }

  async function startSession(client, userId, method) {
    const user = (
      await client.query("update auth.users set last_sign_in_at = now() where id = $1 returning *", [userId])
    ).rows[0];
    const session = (
      await client.query("insert into auth.sessions (user_id) values ($1) returning id", [userId])
    ).rows[0];
    const refreshToken = newToken();
    await client.query("insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2)", [
      digest(refreshToken),
      session.id,
    ]);
    return sessionBody(user, session.id, refreshToken, method);
  }

  // A link target the project allows; anything else falls back to the site address, so that a
  // link's tokens never travel to a page named by whoever asked for the mail.
  function allowedRedirect(requested) {
    if (typeof requested !== "string" || requested === "") return siteUrl();
    let target;
    try {
      target = new URL(requested);
    } catch {
      return siteUrl();
    }
    for (const allowed of [siteUrl(), ...redirectUrls]) {
      const base = new URL(allowed);
      if (target.origin === base.origin && target.pathname.startsWith(base.pathname)) return target.href;
    }
    return siteUrl();
  }

  function sendLinkMail(email, kind, token, redirectTo) {
    const link = new URL(`${publicUrl()}/auth/v1/verify`);
    link.searchParams.set("token", token);
    link.searchParams.set("type", kind);
    link.searchParams.set("redirect_to", redirectTo);
    outbox.send({
      to: email,
      kind,
      subject: kind === "recovery" ? "Reset Your Password" : "Confirm Your Signup",
      link: link.href,
    });
  }

  async function signUp(body, url) {
    const email = normalizedEmail(body.email);
    checkNewPassword(body.password);
    const passwordHash = await hashPassword(body.password);
    const redirectTo = allowedRedirect(url.searchParams.get("redirect_to"));
    return transaction(async (client) => {
      const existing = (await client.query("select * from auth.users where email = $1 for update", [email]))
        .rows[0];
      if (existing?.email_confirmed_at || (existing && !confirmEmail)) {
        throw authError(422, "user_already_exists", "User already registered");
      }
      if (existing) {
        const token = newToken();
        const user = (
          await client.query(
            "update auth.users set confirmation_token_hash = $2, confirmation_sent_at = now(), updated_at = now() where id = $1 returning *",
            [existing.id, digest(token)],
          )
        ).rows[0];
        sendLinkMail(email, "signup", token, redirectTo);
        return userRecord(user);
      }
      const metadata = JSON.stringify(metadataOf(body.data));
      if (!confirmEmail) {
        const user = (
          await client.query(
            "insert into auth.users (email, encrypted_password, email_confirmed_at, raw_user_meta_data) values ($1, $2, now(), $3::jsonb) returning *",
            [email, passwordHash, metadata],
          )
        ).rows[0];
        return startSession(client, user.id, "password");
      }
      const token = newToken();
      const user = (
        await client.query(
          `insert into auth.users (email, encrypted_password, confirmation_token_hash, confirmation_sent_at, raw_user_meta_data)
           values ($1, $2, $3, now(), $4::jsonb) returning *`,
          [email, passwordHash, digest(token), metadata],
        )
      ).rows[0];
      sendLinkMail(email, "signup", token, redirectTo);
      return userRecord(user);
    }).catch((error) => {
      // Two sign-ups of one address at once: the second finds the first's row as a conflict.
      if (error?.code === "23505") throw authError(422, "user_already_exists", "User already registered");
      throw error;
    });
  }

  async function passwordGrant(body) {
    if (typeof body.email !== "string" || typeof body.password !== "string") throw invalidCredentials();
    const email = body.email.trim().toLowerCase();
    const user = (await pool.query("select * from auth.users where email = $1", [email])).rows[0];
    const matches = await passwordMatches(body.password, user?.encrypted_password ?? (await unknownUserHash));
    if (!user || !matches) throw invalidCredentials();
    if (!user.email_confirmed_at) throw authError(400, "email_not_confirmed", "Email not confirmed");
    return transaction((client) => startSession(client, user.id, "password"));
  }

  async function refreshGrant(body) {
    if (typeof body.refresh_token !== "string" || body.refresh_token === "") {
      throw authError(400, "validation_failed", "Refresh token is required");
    }
    const outcome = await transaction(async (client) => {
      const found = (
        await client.query(
          `select t.id, t.revoked, t.session_id, s.user_id from auth.refresh_tokens t
             join auth.sessions s on s.id = t.session_id where t.token_hash = $1 for update of t`,
          [digest(body.refresh_token)],
        )
      ).rows[0];
      if (!found) return { error: "refresh_token_not_found" };
      if (found.revoked) {
        // A rotated token used again may have been stolen: the whole session ends.
        await client.query("delete from auth.sessions where id = $1", [found.session_id]);
        return { error: "refresh_token_already_used" };
      }
      await client.query("update auth.refresh_tokens set revoked = true where id = $1", [found.id]);
      await client.query("update auth.sessions set refreshed_at = now() where id = $1", [found.session_id]);
      const refreshToken = newToken();
      await client.query("insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2)", [
        digest(refreshToken),
        found.session_id,
      ]);
      const user = (await client.query("select * from auth.users where id = $1", [found.user_id])).rows[0];
      return { session: sessionBody(user, found.session_id, refreshToken, "password") };
    });
    if (outcome.error === "refresh_token_not_found") {
      throw authError(400, outcome.error, "Invalid Refresh Token: Refresh Token Not Found");
    }
    if (outcome.error) throw authError(400, outcome.error, "Invalid Refresh Token: Already Used");
    return outcome.session;
  }

  // The code challenge of a PKCE request, or none for the implicit flow.
  function codeChallenge(body) {
    if (body.code_challenge === undefined || body.code_challenge === null || body.code_challenge === "")
      return null;
    const method =
      typeof body.code_challenge_method === "string" ? body.code_challenge_method.toLowerCase() : "";
    if (
      typeof body.code_challenge !== "string" ||
      !/^[A-Za-z0-9._~-]{43,128}$/.test(body.code_challenge) ||
      !["s256", "plain"].includes(method)
    ) {
      throw authError(400, "validation_failed", "Invalid code challenge or code challenge method");
    }
    return { challenge: body.code_challenge, method };
  }

  async function recover(body, url) {
    const email = normalizedEmail(body.email);
    const challenge = codeChallenge(body);
    const redirectTo = allowedRedirect(url.searchParams.get("redirect_to"));
    const token = newToken();
    const user = await transaction(async (client) => {
      const updated = await client.query(
        "update auth.users set recovery_token_hash = $2, recovery_sent_at = now() where email = $1 returning id",
        [email, digest(token)],
      );
      const found = updated.rows[0];
      if (!found) return null;
      // Only the latest request's challenge counts, as only its mail's token does.
      await client.query(
        "delete from auth.flow_state where user_id = $1 and authentication_method = 'recovery'",
        [found.id],
      );
      if (challenge) {
        await client.query(
          `insert into auth.flow_state (user_id, code_challenge, code_challenge_method, authentication_method)
           values ($1, $2, $3, 'recovery')`,
          [found.id, challenge.challenge, challenge.method],
        );
      }
      return found;
    });
    // The answer is the same whether or not the address has an account.
    if (user) sendLinkMail(email, "recovery", token, redirectTo);
    return {};
  }

  // A recovery whose request carried a code challenge: the link's visit gives a one-time code
  // instead of a session, to be exchanged by the requester alone.
  async function issueAuthCode(client, userId) {
    const code = randomUUID();
    const issued = await client.query(
      `update auth.flow_state set auth_code_hash = $2, auth_code_issued_at = now()
        where user_id = $1 and authentication_method = 'recovery' and auth_code_hash is null returning id`,
      [userId, digest(code)],
    );
    return issued.rowCount === 1 ? code : null;
  }

  async function pkceGrant(body) {
    if (
      typeof body.auth_code !== "string" ||
      body.auth_code === "" ||
      typeof body.code_verifier !== "string"
    ) {
      throw authError(
        400,
        "validation_failed",
        "invalid request: both auth code and code verifier should be non-empty",
      );
    }
    const outcome = await transaction(async (client) => {
      const flow = (
        await client.query(
          `delete from auth.flow_state where auth_code_hash = $1
            and auth_code_issued_at > now() - make_interval(secs => $2) returning *`,
          [digest(body.auth_code), authCodeSeconds],
        )
      ).rows[0];
      if (!flow) return { error: "flow_state_not_found" };
      const given =
        flow.code_challenge_method === "s256"
          ? createHash("sha256").update(body.code_verifier).digest("base64url")
          : body.code_verifier;
      const matches =
        Buffer.byteLength(given) === Buffer.byteLength(flow.code_challenge) &&
        timingSafeEqual(Buffer.from(given), Buffer.from(flow.code_challenge));
      // A wrong verifier uses the code up all the same: it cannot be tried again.
      if (!matches) return { error: "bad_code_verifier" };
      return { session: await startSession(client, flow.user_id, "otp") };
    });
    if (outcome.error === "flow_state_not_found") {
      throw authError(404, outcome.error, "invalid flow state, no valid flow state found");
    }
    if (outcome.error) {
      throw authError(403, outcome.error, "code challenge does not match previously saved code verifier");
    }
    return outcome.session;
  }

  // Uses a link's token once: the user whose token it is, or none when it is unknown or too old.
  async function consumeLinkToken(client, type, token) {
    if (typeof token !== "string" || token === "") return null;
    if (type === "recovery") {
      const result = await client.query(
        `update auth.users set recovery_token_hash = null, email_confirmed_at = coalesce(email_confirmed_at, now()), updated_at = now()
          where recovery_token_hash = $1 and recovery_sent_at > now() - make_interval(secs => $2) returning *`,
        [digest(token), recoveryLinkSeconds],
      );
      return result.rows[0] ?? null;
    }
    if (type === "signup" || type === "email") {
      const result = await client.query(
        `update auth.users set confirmation_token_hash = null, email_confirmed_at = now(), updated_at = now()
          where confirmation_token_hash = $1 and confirmation_sent_at > now() - make_interval(secs => $2) returning *`,
        [digest(token), confirmationLinkSeconds],
      );
      return result.rows[0] ?? null;
    }
    throw authError(
      400,
      "validation_failed",
      "Verify requires a verification type of signup, email or recovery",
    );
  }

  // What a link's token gives: a one-time code for a PKCE recovery, else a session; none when
  // the token is unknown or too old.
  async function verifyLink(type, token) {
    return transaction(async (client) => {
      const user = await consumeLinkToken(client, type, token);
      if (!user) return null;
      if (type === "recovery") {
        const code = await issueAuthCode(client, user.id);
        if (code) return { code };
      }
      return { session: await startSession(client, user.id, type === "recovery" ? "otp" : "email/signup") };
    });
  }

  // The mail link: a browser arrives here and leaves with the session in the target's fragment.
  async function followLink(response, url) {
    const type = url.searchParams.get("type") ?? "";
    const target = new URL(allowedRedirect(url.searchParams.get("redirect_to")));
    let verified = null;
    try {
      verified = await verifyLink(type, url.searchParams.get("token"));
    } catch (error) {
      if (!(error instanceof HttpError)) throw error;
    }
    if (verified?.code) {
      target.searchParams.set("code", verified.code);
      sendEmpty(response, 303, { Location: target.href, "Cache-Control": "no-store" });
      return;
    }
    const session = verified?.session ?? null;
    const fragment = new URLSearchParams(
      session
        ? {
            access_token: session.access_token,
            expires_at: String(session.expires_at),
            expires_in: String(session.expires_in),
            refresh_token: session.refresh_token,
            token_type: "bearer",
            type,
          }
        : {
            error: "access_denied",
            error_code: "otp_expired",
            error_description: "Email link is invalid or has expired",
          },
    );
    target.hash = fragment.toString();
    sendEmpty(response, 303, { Location: target.href, "Cache-Control": "no-store" });
  }

  async function verifyPost(body) {
    if (typeof body.token_hash !== "string") {
      throw authError(400, "validation_failed", "The stand-in verifies a token_hash from a mail link");
    }
    const verified = await verifyLink(body.type, body.token_hash);
    if (!verified) throw authError(403, "otp_expired", "Email link is invalid or has expired");
    if (!verified.session) {
      throw authError(
        400,
        "validation_failed",
        "The stand-in verifies a PKCE recovery only through the mail link",
      );
    }
    return verified.session;
  }

  // The caller's claims and the live session they name.
  async function signedInCaller(request) {
    const match = /^Bearer\s+(\S+)$/i.exec(request.headers.authorization ?? "");
    if (!match) throw authError(401, "no_authorization", "This endpoint requires a valid Bearer token");
    let claims;
    try {
      claims = verifyToken(match[1], jwtSecret);
    } catch (error) {
      if (error instanceof TokenError) throw authError(403, "bad_jwt", error.message);
      throw error;
    }
    if (
      claims.role !== "authenticated" ||
      typeof claims.sub !== "string" ||
      typeof claims.session_id !== "string"
    ) {
      throw authError(403, "bad_jwt", "invalid JWT: the token is not a signed-in user's");
    }
    const user = (
      await pool.query(
        "select u.* from auth.users u join auth.sessions s on s.user_id = u.id where u.id = $1 and s.id = $2",
        [claims.sub, claims.session_id],
      )
    ).rows[0];
    if (!user)
      throw authError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
    return { claims, user };
  }

  async function updateUser(request, body) {
    const { user } = await signedInCaller(request);
    if (body.email !== undefined && body.email !== user.email) {
      throw authError(422, "validation_failed", "The stand-in does not change e-mail addresses");
    }
    let passwordHash = user.encrypted_password;
    if (body.password !== undefined) {
      checkNewPassword(body.password);
      if (await passwordMatches(body.password, user.encrypted_password)) {
        throw authError(422, "same_password", "New password should be different from the old password.");
      }
      passwordHash = await hashPassword(body.password);
    }
    const metadata = { ...metadataOf(user.raw_user_meta_data), ...metadataOf(body.data) };
    const updated = await pool.query(
      "update auth.users set encrypted_password = $2, raw_user_meta_data = $3::jsonb, updated_at = now() where id = $1 returning *",
      [user.id, passwordHash, JSON.stringify(metadata)],
    );
    return userRecord(updated.rows[0]);
  }

  async function logout(request, url) {
    const scope = url.searchParams.get("scope") ?? "global";
    if (!["global", "local", "others"].includes(scope)) {
      throw authError(400, "validation_failed", "Unsupported logout scope");
    }
    const { claims } = await signedInCaller(request);
    if (scope === "local") {
      await pool.query("delete from auth.sessions where id = $1", [claims.session_id]);
    } else if (scope === "others") {
      await pool.query("delete from auth.sessions where user_id = $1 and id <> $2", [
        claims.sub,
        claims.session_id,
      ]);
    } else {
      await pool.query("delete from auth.sessions where user_id = $1", [claims.sub]);
    }
  }

  /** Serves /auth/v1/<route>. */
  return async function serveAuthRequest(request, response, route, url) {
    const method = request.method;
    const readBody = () => readJsonBody(request, authBodyLimit, {});
    const bodyObject = async () => {
      const body = await readBody();
      if (body === null || typeof body !== "object" || Array.isArray(body)) {
        throw authError(400, "bad_json", "The request body must be a JSON object");
      }
      return body;
    };
    if (route === "verify" && method === "GET") return followLink(response, url);
    if (route === "signup" && method === "POST")
      return sendJson(response, 200, await signUp(await bodyObject(), url));
    if (route === "token" && method === "POST") {
      const grant = url.searchParams.get("grant_type");
      if (grant === "password") return sendJson(response, 200, await passwordGrant(await bodyObject()));
      if (grant === "refresh_token") return sendJson(response, 200, await refreshGrant(await bodyObject()));
      if (grant === "pkce") return sendJson(response, 200, await pkceGrant(await bodyObject()));
      throw authError(400, "validation_failed", "Unsupported grant type");
    }
    if (route === "recover" && method === "POST")
      return sendJson(response, 200, await recover(await bodyObject(), url));
    if (route === "verify" && method === "POST")
      return sendJson(response, 200, await verifyPost(await bodyObject()));
    if (route === "user" && method === "GET")
      return sendJson(response, 200, userRecord((await signedInCaller(request)).user));
    if (route === "user" && method === "PUT")
      return sendJson(response, 200, await updateUser(request, await bodyObject()));
    if (route === "logout" && method === "POST") {
      await logout(request, url);
      return sendEmpty(response, 204);
    }
    if (route === "settings" && method === "GET") {
      return sendJson(response, 200, {
        external: { email: true },
        disable_signup: false,
        mailer_autoconfirm: !confirmEmail,
      });
    }
    if (route === "health" && method === "GET")
      return sendJson(response, 200, { name: "rackward-cloud-stand-in" });
    throw authError(404, "not_found", "Not found");
  };
}
