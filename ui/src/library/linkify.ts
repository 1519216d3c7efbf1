// Cuts a plan's step or note text into plain text and web links, so that the links can be shown
// as buttons that open them.

/** One piece of a text: plain text, or a web link. */
export type TextPiece = { kind: "text"; text: string } | { kind: "link"; url: string };

// A link runs from its scheme up to the next white space, ")", "," or "]".
const linkPattern = /(https?:\/\/[^\s),\]]*)/i;
const linkStart = /^https?:\/\//i;
// Sentence punctuation after a link belongs to the sentence, not to the link.
const trailingPunctuation = /[.,;:!?]+$/;

/** The pieces of a text in order; nothing for an empty text. */
export function linkifyText(text: string): TextPiece[] {
  if (text === "") return [];
  const pieces: TextPiece[] = [];
  const addText = (part: string) => {
    if (part === "") return;
    const last = pieces[pieces.length - 1];
    if (last?.kind === "text") last.text += part;
    else pieces.push({ kind: "text", text: part });
  };
  for (const part of text.split(linkPattern)) {
    if (!linkStart.test(part.trim())) {
      addText(part);
      continue;
    }
    const punctuation = trailingPunctuation.exec(part)?.[0] ?? "";
    pieces.push({ kind: "link", url: part.slice(0, part.length - punctuation.length) });
    addText(punctuation);
  }
  return pieces;
}
