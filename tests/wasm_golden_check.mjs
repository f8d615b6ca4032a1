// The WebAssembly build gives the batch run's report bytes: every golden case of data lines
// whose options the shim takes (percentiles, SOAs, warnings, Grice, capacity, design, vertical,
// permutations, seed) runs through build-wasm/quellon.js in Node and must write expected.txt.
//   node --no-experimental-fetch tests/wasm_golden_check.mjs SOURCE_DIR BUILD_WASM_DIR
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const [sourceDir, wasmDir] = process.argv.slice(2);
const require = createRequire(import.meta.url);
const QuellonModule = require(path.resolve(wasmDir, 'quellon.js'));
const module = await QuellonModule();

function analyze(data, o) {
  const bytes = module.lengthBytesUTF8(data) + 1;
  const text = module._malloc(bytes);
  try {
    module.stringToUTF8(data, text, bytes);
    const flags = (o.skipwarnings ? 1 : 0) | (o.grice ? 2 : 0) | (o.capacity ? 4 : 0) |
                  (o.and ? 8 : 0) | (o.vertical ? 16 : 0);
    const handle = module._quellon_analyze(text, o.pcts, o.soaX, o.soaY, flags, o.permutations,
                                           o.seed);
    const result = {
      status: module._quellon_status(handle),
      report: module.UTF8ToString(module._quellon_report(handle)),
    };
    module._quellon_free(handle);
    return result;
  } finally {
    module._free(text);
  }
}

let checked = 0, failed = 0;
const goldenDir = path.join(sourceDir, 'tests', 'golden');
for (const name of fs.readdirSync(goldenDir).sort()) {
  const dir = path.join(goldenDir, name);
  const read = (file) => fs.readFileSync(path.join(dir, file), 'utf8');
  if (fs.existsSync(path.join(dir, 'env')) || !fs.existsSync(path.join(dir, 'data.txt'))) continue;
  if (read('exit_code').trim() !== '0') continue;
  const args = read('args').split('\n').filter((a) => a !== '');
  if (args[0] !== 'data.txt' || args[1] !== 'results.txt') continue;
  const o = { pcts: 10, soaX: 0, soaY: 0, permutations: 0, seed: 1 };
  let supported = true;
  for (let i = 2; i < args.length && supported; ++i) {
    const a = args[i];
    if (['-pcts', '-percentiles', '-npcts'].includes(a) && /^\d+$/.test(args[i + 1] ?? '')) o.pcts = Number(args[++i]);
    else if (a === '-soas') { o.soaX = Number(args[++i]); o.soaY = Number(args[++i]); supported = !isNaN(o.soaX + o.soaY); }
    else if (a === '-skipwarnings') o.skipwarnings = true;
    else if (a === '-grice') o.grice = true;
    else if (a === '-capacity') o.capacity = true;
    else if (a === '-vertical') o.vertical = true;
    else if (a === '-design' && args[i + 1] === 'and') { o.and = true; ++i; }
    else if (a === '-permutations') o.permutations = Number(args[++i]);
    else if (a === '-seed') o.seed = Number(args[++i]);
    else supported = false;
  }
  if (!supported) continue;
  const expected = fs.existsSync(path.join(dir, 'expected.txt')) ? read('expected.txt') : '';
  const result = analyze(read('data.txt'), o);
  ++checked;
  if (result.report !== expected) {
    ++failed;
    console.log(`FAIL ${name}: the report differs from the batch run's`);
  } else {
    console.log(`ok ${name}`);
  }
}
console.log(`${checked} golden cases through the WebAssembly build, ${failed} failed`);
process.exit(failed > 0 || checked === 0 ? 1 : 0);
