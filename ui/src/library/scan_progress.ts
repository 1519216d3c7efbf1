// The scan progress screen: the texts it cycles through while a scan runs, and its timings.

export const progressTexts = [
  "Checking plugin folders...",
  "Reading plugin metadata...",
  "Normalizing vendors...",
  "Grouping formats...",
  "Building your library...",
] as const;

/** How long each progress text stays before the next one shows, in milliseconds. */
export const progressStepMilliseconds = 1800;

/** How long after a first scan's result the first-scan screen opens, in milliseconds. */
export const firstScanScreenDelayMilliseconds = 450;
