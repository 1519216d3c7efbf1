// Reading a web answer without trusting its size: the body is read piece by piece and the reading
// stops as soon as it passes the limit, so a site that sends without end cannot fill the memory.
export const versionFileSizeLimit = 1024 * 1024;

export async function readTextWithin(response: Response, limitBytes: number): Promise<string> {
  const reader = response.body?.getReader();
  if (!reader) return "";
  const pieces: Uint8Array[] = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    received += value.byteLength;
    if (received > limitBytes) {
      await reader.cancel();
      throw new Error(`The answer is larger than ${limitBytes} bytes`);
    }
    pieces.push(value);
  }
  const whole = new Uint8Array(received);
  let offset = 0;
  for (const piece of pieces) {
    whole.set(piece, offset);
    offset += piece.byteLength;
  }
  return new TextDecoder().decode(whole);
}
