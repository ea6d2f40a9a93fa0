// Runs a batch file under DOSBox-X (the npm package "emulators", DOSBox-X
// built to WebAssembly) over a folder, as DOSBox runs it over a mounted one:
//
//   node dosbox_x.js PACKAGE_DIR FOLDER CONFIG [BATCH]
//
// FOLDER's files become drive C:, CONFIG is a dosbox.conf whose [autoexec]
// is left empty, and BATCH (TEST.BAT by default) is called from C:\. When
// the batch has ended, the folder is made to hold what drive C: holds:
// files written or changed there are written back, files deleted there are
// deleted. Exit code 0 then; 2 if the batch did not end in time; 3 if the
// emulator failed.
"use strict";
const fs = require("fs");
const path = require("path");

let [packageDir, folder, configFile, batch = "TEST.BAT"] = process.argv.slice(2);
packageDir = path.resolve(packageDir);
const TIMEOUT_MS = 150000;
// Shown by the autoexec once the batch is over: DOSBox-X has no end of its
// own to wait for, it stays at the prompt.
const MARKER = "-- the batch is over --";

function fail(code, message) {
  process.stderr.write(`dosbox_x.js: ${message}\n`);
  process.exit(code);
}
let log = "";
// The screen's text so far comes along, to show where the batch was.
const failed = (error) => fail(3, `emulator failed: ${error && error.stack || error}\n${log}`);
process.on("uncaughtException", failed);
process.on("unhandledRejection", failed);

function readFolder(dir, prefix = "") {
  const files = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) files.push(...readFolder(path.join(dir, entry.name), name + "/"));
    else files.push({ path: name, contents: new Uint8Array(fs.readFileSync(path.join(dir, entry.name))) });
  }
  return files;
}

// The paths of the files in an fsTree() node, the emulator's own folder
// left out.
function treeFiles(node, prefix = "") {
  const names = [];
  for (const child of node.nodes || []) {
    if (prefix === "" && child.name === ".jsdos") continue;
    if (child.nodes === null) names.push(prefix + child.name);
    else names.push(...treeFiles(child, prefix + child.name + "/"));
  }
  return names;
}

async function main() {
  require(path.join(packageDir, "dist", "emulators.js"));
  const emulators = globalThis.emulators;
  emulators.pathPrefix = path.join(packageDir, "dist") + "/";
  const autoexec = ["@echo off", "mount c .", "c:", `call ${batch}`, "c:", `echo ${MARKER}`];
  const dosboxConf = fs.readFileSync(configFile, "latin1") + autoexec.join("\r\n") + "\r\n";
  const before = readFolder(folder);
  const ci = await emulators.dosboxXNode([...before, { dosboxConf, jsdosConf: { version: "8" } }]);
  let ended = false;
  ci.events().onStdout((text) => {
    log += text;
    if (log.includes(MARKER)) ended = true;
  });
  const deadline = Date.now() + TIMEOUT_MS;
  while (!ended) {
    if (Date.now() > deadline) fail(2, `the batch did not end in ${TIMEOUT_MS / 1000} s:\n${log}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const files = treeFiles(await ci.fsTree());
  for (const name of files) {
    const target = path.join(folder, ...name.split("/"));
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, await ci.fsReadFile(name));
  }
  for (const file of before) {
    if (!files.includes(file.path)) fs.rmSync(path.join(folder, ...file.path.split("/")));
  }
  process.stdout.write(log);
  await ci.exit();
  process.exit(0);
}

main();
