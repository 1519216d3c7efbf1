// The plug-in formats that a default scan looks for on each platform, as the screens list them.

/** "AU, VST, VST3, CLAP, and AAX" on a Mac (and wherever the platform is unknown); on Linux the
 * formats of its own plug-in folders, LV2 first as the format most Linux plug-ins come in. */
export function defaultScanFormatsText(platform: string): string {
  return platform === "Linux" ? "LV2, VST, VST3, and CLAP" : "AU, VST, VST3, CLAP, and AAX";
}
