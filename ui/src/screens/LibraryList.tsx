// The vendor sections of the library view, in the groups' order. Sections are put on the page a
// batch at a time as the list is scrolled towards its end, so that a keystroke in the search field
// redraws a bounded number of sections however large the library is.
import { type RefObject, useEffect, useRef, useState } from "react";
import type { LibraryView } from "../library/library_view";
import { useApp } from "./use_app";
import { VendorSection } from "./VendorSection";

const sectionsPerBatch = 60;

function useRenderedCount(total: number, searchText: string): [number, RefObject<HTMLDivElement | null>] {
  // The count belongs to the search it was reached with: a new search starts from the first batch.
  const [reached, setReached] = useState({ searchText, count: sectionsPerBatch });
  const count = reached.searchText === searchText ? reached.count : sectionsPerBatch;
  const sentinel = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const element = sentinel.current;
    if (!element || count >= total || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          setReached({ searchText, count: count + sectionsPerBatch });
        }
      },
      { rootMargin: "800px 0px" },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [count, total, searchText]);

  const everything = typeof IntersectionObserver === "undefined";
  return [everything ? total : Math.min(count, total), sentinel];
}

export function LibraryList({ view }: { view: LibraryView }) {
  const expandedGroups = useApp((state) => state.library.expandedGroups);
  const notes = useApp((state) => state.notes.notes);
  const searchText = useApp((state) => state.library.searchText);
  const toggleGroup = useApp((state) => state.library.toggleGroup);
  const openNotes = useApp((state) => state.notes.openDialog);
  const [shown, sentinel] = useRenderedCount(view.groups.length, searchText);
  return (
    <div className="library">
      {view.groups.slice(0, shown).map((group) => (
        <VendorSection
          key={group.name.toLowerCase()}
          group={group}
          expanded={expandedGroups[group.name] === true}
          notes={notes}
          isInstalled={view.isInstalled}
          onToggle={toggleGroup}
          onOpenNotes={openNotes}
        />
      ))}
      {shown < view.groups.length && <div ref={sentinel} className="library__more" aria-hidden="true" />}
    </div>
  );
}
