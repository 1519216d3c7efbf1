// HS256 JSON Web Tokens: the access tokens the stand-in issues and checks.
import { createHmac, timingSafeEqual } from "node:crypto";

const header = Buffer.from(JSON.stringify({ alg: "HS256", typ: "JWT" })).toString("base64url");

function signature(content, secret) {
  return createHmac("sha256", secret).update(content).digest();
}

export function signToken(claims, secret) {
  const content = `${header}.${Buffer.from(JSON.stringify(claims)).toString("base64url")}`;
  return `${content}.${signature(content, secret).toString("base64url")}`;
}

export class TokenError extends Error {}

/** Answers the claims of a token signed with the secret and not expired; otherwise throws TokenError. */
export function verifyToken(token, secret, nowSeconds = Math.floor(Date.now() / 1000)) {
  const parts = typeof token === "string" && token.length <= 8192 ? token.split(".") : [];
  if (parts.length !== 3)
    throw new TokenError("invalid JWT: unable to parse or verify signature, token is malformed");
  let declared;
  let claims;
  try {
    declared = JSON.parse(Buffer.from(parts[0], "base64url").toString("utf8"));
    claims = JSON.parse(Buffer.from(parts[1], "base64url").toString("utf8"));
  } catch {
    throw new TokenError("invalid JWT: unable to parse or verify signature, token is malformed");
  }
  // Only the one algorithm is accepted, whatever the token says about itself.
  const given = Buffer.from(parts[2], "base64url");
  const expected = signature(`${parts[0]}.${parts[1]}`, secret);
  if (declared?.alg !== "HS256" || given.length !== expected.length || !timingSafeEqual(given, expected)) {
    throw new TokenError("invalid JWT: unable to parse or verify signature, signature is invalid");
  }
  if (claims === null || typeof claims !== "object" || Array.isArray(claims)) {
    throw new TokenError("invalid JWT: unable to parse or verify signature, claims are malformed");
  }
  if (typeof claims.exp !== "number" || claims.exp <= nowSeconds) {
    throw new TokenError(
      "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired",
    );
  }
  return claims;
}
