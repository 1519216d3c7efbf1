// A working composer's studio on disk, for the end-to-end tests and the window benchmark that run
// at that scale: VST3 bundles of distinct names spread over a number of vendors' folders.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/** Writes `bundleCount` VST3 bundles under root/VST3, over `vendorCount` vendor folders. */
export function makeStudioTree(root, { bundleCount, vendorCount }) {
  for (let index = 0; index < bundleCount; index += 1) {
    const vendor = `Vendor ${String(index % vendorCount).padStart(2, "0")}`;
    const name = `Studio Plugin ${String(index).padStart(4, "0")}`;
    const contents = join(root, "VST3", vendor, `${name}.vst3`, "Contents");
    mkdirSync(contents, { recursive: true });
    writeFileSync(
      join(contents, "Info.plist"),
      `<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleName</key><string>${name}</string>
<key>CFBundleIdentifier</key><string>com.studio.plugin${index}</string>
<key>CFBundleShortVersionString</key><string>1.${index % 10}</string>
</dict></plist>
`,
    );
  }
}
