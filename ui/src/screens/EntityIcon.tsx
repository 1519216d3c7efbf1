// A vendor's or plug-in's icon: the favicon of its domain, or the label's initials when there is
// no domain or the image fails. The initials also stand in while the image loads. A failed image
// is not asked for again while the icon is shown.
import { useState } from "react";
import { faviconUrl } from "../library/links";
import { vendorBadge } from "../library/vendors";

type ImageState = "loading" | "loaded" | "failed";

export function EntityIcon({ domain, label, size }: { domain: string; label: string; size: number }) {
  const [image, setImage] = useState<ImageState>("loading");
  const address = domain ? faviconUrl(domain) : "";
  const showImage = address !== "" && image !== "failed";
  return (
    <span className="entity-icon" style={{ width: size, height: size }} aria-hidden="true">
      {(!showImage || image !== "loaded") && (
        <span className="entity-icon__initials">{vendorBadge(label)}</span>
      )}
      {showImage && (
        <img
          className={image === "loaded" ? "" : "entity-icon__pending"}
          src={address}
          alt=""
          width={size}
          height={size}
          loading="lazy"
          onLoad={() => setImage("loaded")}
          onError={() => setImage("failed")}
        />
      )}
    </span>
  );
}
