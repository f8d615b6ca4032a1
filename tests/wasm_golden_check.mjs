// The WebAssembly build is the batch run: every golden case runs through quellon_run of
// build-wasm/quellon.js in Node with its own parameters and data file, and must give the
// case's exit code, standard error, results file and further files byte for byte.
// Cases the page cannot meet by design are listed below with the reason.
//   node --no-experimental-fetch tests/wasm_golden_check.mjs SOURCE_DIR BUILD_WASM_DIR
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const [sourceDir, wasmDir] = process.argv.slice(2);
const require = createRequire(import.meta.url);
const QuellonModule = require(path.resolve(wasmDir, 'quellon.js'));
const module = await QuellonModule();

// Where the page differs from the program on purpose.
const notThePage = {
  // Files on disk: the page reads the file it is given and names its outputs itself.
  'data-file-missing': 'reads a file that is not there',
  'data-file-endless': 'reads an endless device',
  'several-data-files-pattern': 'the other data files of the pattern are on disk',
  'results-folder-missing': 'writes into a folder that is not there',
  'results-is-data-file': 'output names clash with the data file on disk',
  'results-is-data-file-by-path': 'output names clash with the data file on disk',
  'csv-is-data-file': 'output names clash with the data file on disk',
  'csv-is-results-file': 'output names clash on disk',
  'figure-is-data-file': 'output names clash with the data file on disk',
  'figure-is-csv-file': 'output names clash on disk',
  'figure-type-unknown': 'figure files are written by the window module',
  'capacity-figure-type-unknown': 'figure files are written by the window module',
};

function utf8(text) {
  const size = module.lengthBytesUTF8(text) + 1;
  const at = module._malloc(size);
  module.stringToUTF8(text, at, size);
  return at;
}

// Runs on several files: [{name, bytes}], as the page hands over files dropped together.
function runFiles(p, files) {
  const set = module._quellon_files_new();
  for (const file of files) {
    const n = utf8(file.name);
    const at = module._malloc(Math.max(file.bytes.length, 1));
    module.HEAPU8.set(file.bytes, at);
    module._quellon_files_add(set, n, at, file.bytes.length);
    module._free(at);
    module._free(n);
  }
  const handle = module._quellon_run_files(p, set);
  module._quellon_files_free(set);
  return handle;
}

// The files under a case's folder by their paths in it, for a data folder or pattern.
function filesUnder(dir, prefix = '') {
  const files = [];
  for (const entry of fs.readdirSync(path.join(dir, prefix), { withFileTypes: true })) {
    const name = prefix ? `${prefix}/${entry.name}` : entry.name;
    if (entry.isDirectory()) files.push(...filesUnder(dir, name));
    else files.push({ name, bytes: fs.readFileSync(path.join(dir, name)) });
  }
  return files;
}

// Runs the case and reads the named output files before the run's handle is freed.
function run(params, input, outputs) {
  const p = utf8(params.join('\n'));
  const data = module._malloc(Array.isArray(input) ? 1 : Math.max(input.length, 1));
  if (!Array.isArray(input)) module.HEAPU8.set(input, data);
  const handle = Array.isArray(input) ? runFiles(p, input) : module._quellon_run(p, data, input.length);
  try {
    const files = {};
    for (const name of outputs) {
      const n = utf8(name);
      const size = module._quellon_file_size(handle, n);
      if (size >= 0) {
        const at = module._quellon_file(handle, n);
        files[name] = Buffer.from(module.HEAPU8.subarray(at, at + size));
      }
      module._free(n);
    }
    return {
      exitCode: module._quellon_exit_code(handle),
      messages: module.UTF8ToString(module._quellon_messages(handle)),
      file: (name) => files[name] ?? null,
    };
  } finally {
    module._quellon_free(handle);
    module._free(p);
    module._free(data);
  }
}

let checked = 0, failed = 0, skipped = 0;
const goldenDir = path.join(sourceDir, 'tests', 'golden');
for (const name of fs.readdirSync(goldenDir).sort()) {
  const dir = path.join(goldenDir, name);
  const has = (file) => fs.existsSync(path.join(dir, file));
  // Cases of the environment (locale, screen) and of other front ends are the program's.
  if (has('env') || has('before.txt') || has('expected.stdout')) { ++skipped; continue; }
  if (notThePage[name]) { ++skipped; continue; }
  const params = fs.readFileSync(path.join(dir, 'args'), 'utf8').split('\n').filter((a) => a !== '');
  const several = /[*?]/.test(params[0].split('/').pop()) ||
    (has(params[0]) && fs.statSync(path.join(dir, params[0])).isDirectory());
  if (params.length < 2 || (!several && !has(params[0]))) { ++skipped; continue; }
  const expectedFiles = has('expected-files') ? fs.readdirSync(path.join(dir, 'expected-files')) : [];
  const input = several ? filesUnder(dir) : fs.readFileSync(path.join(dir, params[0]));
  const result = run(params, input, [params[1], ...expectedFiles]);
  const problems = [];
  if (String(result.exitCode) !== fs.readFileSync(path.join(dir, 'exit_code'), 'utf8').trim())
    problems.push(`exit code ${result.exitCode}`);
  if (result.messages !== fs.readFileSync(path.join(dir, 'expected.stderr'), 'utf8'))
    problems.push(`messages differ:\n${result.messages}`);
  const results = result.file(params[1]);
  if (has('expected.txt')) {
    if (!results || !results.equals(fs.readFileSync(path.join(dir, 'expected.txt'))))
      problems.push('the results file differs');
  } else if (results) {
    problems.push('a results file was written where none was expected');
  }
  if (has('expected-files')) {
    for (const file of expectedFiles) {
      const written = result.file(file);
      if (!written || !written.equals(fs.readFileSync(path.join(dir, 'expected-files', file))))
        problems.push(`${file} differs`);
    }
  }
  ++checked;
  // QUELLON_WASM_DUMP=DIR keeps what the page wrote, for a look at a difference.
  if (problems.length && process.env.QUELLON_WASM_DUMP) {
    const out = path.join(process.env.QUELLON_WASM_DUMP, name);
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, 'stderr'), result.messages);
    for (const file of [params[1], ...expectedFiles]) {
      const written = result.file(file);
      if (written) fs.writeFileSync(path.join(out, file), written);
    }
  }
  if (problems.length) {
    ++failed;
    console.log(`FAIL ${name}: ${problems.join('; ')}`);
  } else {
    console.log(`ok ${name}`);
  }
}
console.log(`${checked} golden cases through the WebAssembly build (${skipped} are the program's own), ${failed} failed`);

// The shared cases (tests/shared_cases): the report every front end gives, through the page's
// module with the case's options.
const sharedDir = path.join(sourceDir, 'tests', 'shared_cases');
const rows = fs.readFileSync(path.join(sharedDir, 'cases.tsv'), 'utf8').split('\n').filter(Boolean);
const columns = rows[0].split('\t');
let shared = 0;
for (const line of rows.slice(1)) {
  const cells = line.split('\t');
  const c = Object.fromEntries(columns.map((name, k) => [name, cells[k] ?? '']));
  const params = [c.data, 'results.txt', ...c.options.split(' ')];
  const result = run(params, fs.readFileSync(path.join(sharedDir, c.data)), ['results.txt']);
  const report = result.file('results.txt');
  ++shared;
  if (!report || !report.equals(fs.readFileSync(path.join(sharedDir, `${c.name}.txt`)))) {
    ++failed;
    console.log(`FAIL shared case ${c.name}: the report differs`);
  } else {
    console.log(`ok shared case ${c.name}`);
  }
}

// The option table the module exports is the program's: every option the page passes is in
// it (the page's own check, on the console, uses the same table).
const at = module._quellon_options();
const table = JSON.parse(module.UTF8ToString(at));
module._free(at);
if (!table.some((row) => row.name === '-calibrated' && row.keyword === 'calibrated')) {
  ++failed;
  console.log('FAIL the module\'s option table lacks -calibrated');
}
console.log(`${shared} shared cases and the option table (${table.length} options) through the module, ${failed} failed in all`);
process.exit(failed > 0 || checked === 0 ? 1 : 0);
