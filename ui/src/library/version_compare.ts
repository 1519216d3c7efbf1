// Decides whether a published version is newer than the running one.

function versionNumbers(version: unknown): number[] {
  let text = version === undefined || version === null ? "" : String(version);
  text = text.trim();
  if (text.startsWith("v") || text.startsWith("V")) text = text.slice(1);
  return text.split(/[.-]/).map((piece) => {
    const digits = /^\d+/.exec(piece);
    return digits ? Number.parseInt(digits[0], 10) : 0;
  });
}

/** True when `remote` is a later release than `running`; "v1.3", "1.3.0" and "1.3.0-beta" are equal. */
export function isNewerVersion(remote: unknown, running: unknown): boolean {
  const remoteNumbers = versionNumbers(remote);
  const runningNumbers = versionNumbers(running);
  const length = Math.max(remoteNumbers.length, runningNumbers.length);
  for (let position = 0; position < length; position += 1) {
    const remoteNumber = remoteNumbers[position] ?? 0;
    const runningNumber = runningNumbers[position] ?? 0;
    if (remoteNumber !== runningNumber) return remoteNumber > runningNumber;
  }
  return false;
}
