// A plan's step or note text with its web links as buttons that open them in the browser.
import { linkifyText } from "../../library/linkify";
import { useApp } from "../use_app";

export function LinkifiedText({ text }: { text: string }) {
  const openPlanLink = useApp((state) => state.wizard.openPlanLink);
  let offset = 0;
  return (
    <>
      {linkifyText(text).map((piece) => {
        // A piece is known by where it starts in the text.
        const key = offset;
        offset += piece.kind === "link" ? piece.url.length : piece.text.length;
        return piece.kind === "link" ? (
          <button
            key={key}
            type="button"
            className="link-button"
            onClick={() => void openPlanLink(piece.url)}
          >
            {piece.url}
          </button>
        ) : (
          <span key={key}>{piece.text}</span>
        );
      })}
    </>
  );
}
