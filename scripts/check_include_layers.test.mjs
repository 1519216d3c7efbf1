// The include-layer check against small trees of its own: a tree that keeps the README's order
// passes, and each kind of bad include or import fails the run and is named.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

const checker = join(dirname(fileURLToPath(import.meta.url)), "check_include_layers.mjs");
const readme = `# A project

## Layout

- Layers: a folder includes only folders of earlier layers — \`common\`; \`platform\`, \`plugin_names\`;
  \`vendors\`; \`scanner\`, \`actions\`; \`main\`. A platform form includes only \`common\` and \`platform\`.
- Interface layers: a file imports only from its own part or earlier — \`settings.ts\`; \`library\`;
  \`host.ts\`; \`cloud\`; \`store\`; \`screens\`, \`font_lists.ts\`; \`main.tsx\`. Tests belong to their file.
`;

/** A tree that keeps the order; `changes` adds or replaces files (path to text). */
const goodTree = {
  "README.md": readme,
  "src/common/text.hpp": "#pragma once\n",
  "src/platform/folders.hpp": '#include "common/text.hpp"\n',
  "src/platform/linux/folders.cpp": '#include "common/text.hpp"\n#include "platform/folders.hpp"\n',
  "src/vendors/match.cpp": '#include "common/text.hpp"\n#include "vendors/match.hpp"\n',
  "src/scanner/scan.cpp": '#include "vendors/match.hpp"\n#include "platform/folders.hpp"\n',
  "src/main/main.cpp": '#include "scanner/scan.hpp"\n#include "actions/trash.hpp"\n',
  "ui/src/settings.ts": "export const settings = {};\n",
  "ui/src/library/records.ts": 'import { settings } from "../settings";\nexport const a = settings;\n',
  "ui/src/library/view.ts": 'import type { a } from "./records";\nexport type B = typeof a;\n',
  "ui/src/host.ts":
    'import type { B } from "./library/view";\nexport function scan(): B | null { return null; }\n',
  "ui/src/cloud/port.ts": 'export { a } from "../library/records";\nimport("@supabase/supabase-js");\n',
  "ui/src/store/app.ts":
    'import { scan } from "../host";\nimport("../cloud/port");\nexport const s = scan;\n',
  "ui/src/store/texts.ts": "export const texts = {};\n",
  "ui/src/screens/Leaf.tsx": "export const Leaf = null;\n",
  "ui/src/screens/App.tsx":
    'import { s } from "../store/app";\nimport "../styles.css";\nexport const App = s;\n',
  "ui/src/font_lists.ts": "export const lists = [];\n",
  "ui/src/font_lists.test.ts": 'import { lists } from "./font_lists";\nvoid lists;\n',
  "ui/src/styles_contrast.test.ts": 'import sheet from "./styles.css?raw";\nvoid sheet;\n',
  "ui/src/main.tsx":
    'import { App } from "./screens/App";\nimport { lists } from "./font_lists";\nvoid App, lists;\n',
  "ui/src/vite-env.d.ts": '/// <reference types="vite/client" />\n',
};

const folders = [];
after(() => {
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});

function check(changes = {}) {
  const root = mkdtempSync(join(tmpdir(), "rackward-layers-"));
  folders.push(root);
  for (const [path, text] of Object.entries({ ...goodTree, ...changes })) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  const run = spawnSync(process.execPath, [checker, root], { encoding: "utf8" });
  return { status: run.status, errors: run.stderr.trim().split("\n").filter(Boolean) };
}

describe("the include-layer check", () => {
  test("passes a tree that keeps the README's order", () => {
    assert.deepEqual(check(), { status: 0, errors: [] });
  });

  const badTrees = [
    [
      "a folder including one of its own layer",
      { "src/scanner/scan.cpp": '#include "actions/trash.hpp"\n' },
      'src/scanner/scan.cpp includes "actions/trash.hpp": scanner may not include actions',
    ],
    [
      "a folder including a later layer",
      { "src/vendors/match.cpp": '#include "scanner/scan.hpp"\n' },
      'src/vendors/match.cpp includes "scanner/scan.hpp": vendors may not include scanner',
    ],
    [
      "portable code including a platform form",
      { "src/main/main.cpp": '#include "platform/linux/folders.hpp"\n' },
      'src/main/main.cpp includes "platform/linux/folders.hpp": main may not include platform/linux',
    ],
    [
      "a platform form including more than common and platform",
      { "src/platform/linux/folders.cpp": '#include "vendors/match.hpp"\n' },
      'src/platform/linux/folders.cpp includes "vendors/match.hpp": platform/linux may not include vendors',
    ],
    [
      "a folder the README does not name",
      { "src/extras/extra.cpp": '#include "common/text.hpp"\n' },
      "src/extras/extra.cpp: src/extras is in no layer of the README",
    ],
    [
      "the model importing the store",
      { "ui/src/library/records.ts": 'import { texts } from "../store/texts";\nexport const a = texts;\n' },
      'ui/src/library/records.ts imports "../store/texts": library may not import from store',
    ],
    [
      "the cloud importing the store, type only",
      {
        "ui/src/cloud/port.ts":
          'import type { texts } from "../store/texts";\nexport type P = typeof texts;\n',
      },
      'ui/src/cloud/port.ts imports "../store/texts": cloud may not import from store',
    ],
    [
      "the store importing a screen on demand",
      { "ui/src/store/texts.ts": 'export const texts = () => import("../screens/Leaf");\n' },
      'ui/src/store/texts.ts imports "../screens/Leaf": store may not import from screens',
    ],
    [
      "a screen importing another part of its layer",
      { "ui/src/screens/App.tsx": 'import { lists } from "../font_lists";\nexport const App = lists;\n' },
      'ui/src/screens/App.tsx imports "../font_lists": screens may not import from font_lists.ts',
    ],
    [
      "a test of the stylesheet importing a part",
      { "ui/src/styles_contrast.test.ts": 'import { settings } from "./settings";\nvoid settings;\n' },
      'ui/src/styles_contrast.test.ts imports "./settings": styles_contrast.ts may not import from settings.ts',
    ],
    [
      "the store importing the backend's client library",
      {
        "ui/src/store/texts.ts":
          'import type { Session } from "@supabase/supabase-js";\nexport type S = Session;\n',
      },
      'ui/src/store/texts.ts imports "@supabase/supabase-js": only cloud may import @supabase/*',
    ],
    [
      "two files of one part importing each other",
      {
        "ui/src/library/records.ts": 'import { b } from "./view";\nexport const a = b;\n',
        "ui/src/library/view.ts": 'import { a } from "./records";\nexport const b = a;\n',
      },
      "ui/src files import each other in a circle: library/records.ts -> library/view.ts -> library/records.ts",
    ],
  ];
  for (const [name, changes, error] of badTrees) {
    test(`fails on ${name}`, () => {
      assert.deepEqual(check(changes), { status: 1, errors: [error] });
    });
  }

  test("fails when the README names no order", () => {
    const run = check({ "README.md": "# A project\n" });
    assert.equal(run.status, 1);
    assert.match(run.errors.join("\n"), /the README names no layer order under "Layers:"/);
  });
});
