// The page in a real browser: Debian's Chromium, headless, driven by playwright-core. The page
// (web/dist) is served on 127.0.0.1; the batch run of the built program gives the expected
// bytes. Checked: the example study's report is the batch run's; its figures appear (the CDF
// figure's four curves through ten points, a star per "!!"; the capacity and vertical figures;
// a subject's figure); a trial table dropped on the page imports with the dialog's guesses and
// counts and gives the batch run's report and import summary; the permutation test shows its
// progress and can be cancelled, and the page goes on working; bad data shows the batch run's
// messages; figures download as SVG and PNG; nothing is requested outside the page's origin;
// everything the page downloads stays within 1.5 MB. It prints how long the example took.
//   node tests/web_page_test.mjs PROGRAM SOURCE_DIR DIST_DIR      (exit 77: a tool is missing)
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const [program, sourceDir, distDir] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
let playwright;
try {
  playwright = createRequire(path.resolve(sourceDir, 'web', 'package.json'))('playwright-core');
} catch {
  // CI installs it (scripts/test.sh); elsewhere the test is skipped with the reason.
  console.log('SKIP: playwright-core is not installed (npm ci --prefix web)');
  process.exit(process.env.CI === 'true' ? 1 : 77);
}
if (!chromium || !fs.existsSync(path.join(distDir, 'quellon.wasm'))) {
  console.log('SKIP: chromium or the built page is missing');
  process.exit(77);
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// The batch run of the built program in a scratch folder: its files and standard error.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quellon-web-'));
// A report for a paper without its date (a run just after midnight would differ by it).
const undated = (html) => html.replace(/<span class="date">[^<]*<\/span>/g, '<span class="date"></span>');

function batch(dataFile, args) {
  const data = path.join(scratch, path.basename(dataFile));
  if (path.resolve(dataFile) !== data) fs.cpSync(dataFile, data, { recursive: true });
  const env = { ...process.env, LC_ALL: 'C.UTF-8' };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(program, [path.basename(dataFile), 'results.txt', ...args],
                        { cwd: scratch, env, encoding: 'utf8' });
  const stderr = run.stderr;
  const read = (name) => fs.existsSync(path.join(scratch, name)) ? fs.readFileSync(path.join(scratch, name), 'utf8') : '';
  return { read, stderr };
}

// The page's own folder, served as any static host would.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.txt': 'text/plain', '.csv': 'text/csv' };
const served = [];
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/$/, '/index.html');
  const file = path.join(distDir, path.normalize(name));
  if (!file.startsWith(distDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  served.push({ name, bytes: fs.statSync(file).size });
  response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await playwright.chromium.launch({ executablePath: chromium,
                                                    args: ['--no-sandbox', '--disable-gpu'] });
const screenshots = process.env.QUELLON_SCREENSHOTS;
const shot = async (page, name) => {
  if (screenshots) await page.screenshot({ path: path.join(screenshots, `${name}.png`), fullPage: true });
};
try {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  const state = () => page.evaluate(() => document.body.dataset.state);
  // A file the page offers, downloaded as a user would (the page's policy lets it fetch
  // nothing, its own blobs included).
  const downloaded = async (file) => {
    const link = page.locator(`#downloads a[data-file="${file}"]`);
    if (await link.count() === 0) return null;
    const download = page.waitForEvent('download');
    await link.click();
    return fs.readFileSync(await (await download).path(), 'utf8');
  };
  const waitState = (s, timeout = 60000) =>
    page.waitForFunction((want) => document.body.dataset.state === want, s, { timeout });

  // 1. The example study, analysed from the address: the batch run's report.
  const opened = Date.now();
  await page.goto(`${origin}/?example`);
  await waitState('done');
  const sinceLoad = Date.now() - opened;
  const example = batch(path.join(sourceDir, 'examples', 'study.txt'), ['-pcts', '10', '-soas', '0', '0', '-csv', 'results.csv', '-html', 'report.html']);
  check(await page.textContent('#report') === example.read('results.txt'), 'the example report is the batch run\'s');
  const analysedMs = await page.evaluate(() => document.body.dataset.analysedMs);
  console.log(`examples/study.txt: analysed ${analysedMs} ms in the worker, report shown ${sinceLoad} ms after the page was asked for`);
  check(await downloaded('results.csv') === example.read('results.csv'), 'the CSV download is the batch run\'s -csv file');
  check(await downloaded('results.txt') === example.read('results.txt'), 'the report download');
  // The report for a paper: the batch run's (its date aside), and a document that runs and
  // fetches nothing in the browser, as the batch run's report of a table with every test.
  const exampleHtml = await downloaded('report.html');
  check(exampleHtml !== null && undated(exampleHtml) === undated(example.read('report.html')),
        'the report for a paper is the batch run\'s -html file');
  fs.writeFileSync(path.join(scratch, 'page-report.html'), exampleHtml ?? '');
  for (const file of [path.join(scratch, 'page-report.html'),
                      path.join(sourceDir, 'tests', 'golden', 'html-report-every-test', 'expected-files', 'report.html')]) {
    const reader = await browser.newPage();
    const seen = [], problems = [];
    reader.on('request', (r) => seen.push(r.url()));
    reader.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text()); });
    reader.on('pageerror', (e) => problems.push(String(e)));
    await reader.goto(`file://${file}`);
    const figures = await reader.$$eval('svg.figure', (f) => f.length);
    check(problems.length === 0 && seen.every((u) => u === `file://${file}`) && figures > 0,
          `${path.basename(path.dirname(path.dirname(file)))}/${path.basename(file)} opens with ${figures} figures, no console error and no request outside it (${problems.join('; ') || 'none'}; ${seen.length} requests)`);
    if (file.endsWith('page-report.html')) await shot(reader, 'page-html-report');
    await reader.close();
  }
  // The settings' controls name every option of the analysis and its tests, by the option
  // table the module exports (the import dialog's options and the figures' aside).
  const optionTable = JSON.parse(execFileSync(path.join(path.dirname(program), 'option_docs'),
                                              ['json'], { encoding: 'utf8' }));
  const wanted = optionTable.filter((r) => !r.table && !r.output && r.method !== 'figure' &&
                                           (r.keyword || r.method === 'plan'))
    .map((r) => r.name).sort().join(' ');
  await page.waitForFunction(() => document.body.dataset.options);
  const named = await page.evaluate(() => document.body.dataset.options);
  check(named === wanted, `the controls name the table's options (${named} against ${wanted})`);

  // 2. The figures: four curves through ten points, a star for each "!!" of the overall table.
  await page.waitForSelector('#figure svg.cdf');
  const curves = await page.$$eval('#figure svg polyline.curve', (ls) => ls.map((l) => [l.classList[1], l.getAttribute('points').split(' ').length]));
  check(JSON.stringify(curves) === JSON.stringify([['X', 10], ['Y', 10], ['XY', 10], ['Bound', 10]]), `the CDF figure's curves ${JSON.stringify(curves)}`);
  const stars = await page.$$eval('#figure svg text.star', (s) => s.length);
  // The "!!" of the overall table: from its heading to the blank line after it.
  const lines = example.read('results.txt').split('\r\n');
  const first = lines.findIndex((l) => l.includes('Overall results'));
  const bangs = lines.slice(first, lines.indexOf('', first)).filter((l) => l.includes('!!')).length;
  check(stars === bangs && stars > 0, `a star for each significant point (${stars} of ${bangs})`);
  await shot(page, 'page-example');
  await page.selectOption('#figure-subject', '3');
  await page.waitForFunction(() => document.body.dataset.figure === 'cdf:3');
  check(await page.$$eval('#figure svg polyline.curve', (ls) => ls.length) === 4, 'a subject\'s CDF figure');
  const svgDownload = page.waitForEvent('download');
  await page.click('#save-svg');
  const svgFile = await (await svgDownload).path();
  check(fs.readFileSync(svgFile, 'utf8').includes('<polyline') && (await svgDownload).suggestedFilename() === 'cdf-subject-3.svg', 'the figure saved as SVG');
  const pngDownload = page.waitForEvent('download');
  await page.click('#save-png');
  const png = fs.readFileSync(await (await pngDownload).path());
  check(png.subarray(1, 4).toString() === 'PNG' && png.readUInt32BE(16) === 2000 && png.readUInt32BE(20) === 1400, 'the figure saved as PNG (2000 x 1400)');

  // 3. Capacity and vertical tests: their figures and the batch run's report.
  await page.check('#capacity');
  await page.check('#vertical');
  await page.check('#grice');
  await page.click('#analyze');
  await waitState('done');
  const tests = batch(path.join(sourceDir, 'examples', 'study.txt'),
                      ['-pcts', '10', '-soas', '0', '0', '-grice', '-capacity', '-vertical', '-vpoints', '0.05', '0.30', '0.05']);
  check(await page.textContent('#report') === tests.read('results.txt'), 'with the Grice bound, capacity and vertical tests: the batch run\'s report');
  const kinds = await page.$$eval('#figure-kind option', (o) => o.map((x) => x.value));
  check(JSON.stringify(kinds) === '["cdf","capacity","vertical"]', `figure kinds ${kinds}`);
  check(await page.$$eval('#figure svg polyline.curve', (ls) => ls.length) === 5, 'the CDF figure with the Grice bound');
  await page.selectOption('#figure-kind', 'capacity');
  await page.selectOption('#figure-subject', '2');
  await page.waitForFunction(() => document.body.dataset.figure === 'capacity:2');
  check(await page.$$eval('#figure svg polyline.curve', (ls) => ls.length) === 20, 'the capacity figure: a C(t) per subject');
  await shot(page, 'page-capacity');
  await page.selectOption('#figure-kind', 'vertical');
  await page.waitForFunction(() => document.body.dataset.figure === 'vertical:2');
  check(await page.$$eval('#figure svg polyline.curve', (ls) => ls.length) === 2, 'the vertical figure: the group and the subject');
  await shot(page, 'page-vertical');
  for (const id of ['#capacity', '#vertical', '#grice']) await page.uncheck(id);

  // Each participant's test and the violation area, with the permutation test's seed: the
  // batch run's report and CSV tables.
  await page.check('#single');
  await page.fill('#resamples', '499');
  await page.check('#area');
  await page.check('#permutation');
  await page.fill('#permutations', '2000');
  await page.fill('#seed', '3');
  await page.click('#analyze');
  await waitState('done');
  const own = batch(path.join(sourceDir, 'examples', 'study.txt'),
                    ['-pcts', '10', '-soas', '0', '0', '-permutations', '2000', '-seed', '3', '-single',
                     '-resamples', '499', '-singlecsv', 'single.csv', '-area', '-areacsv', 'area.csv']);
  check(await page.textContent('#report') === own.read('results.txt'), 'with the single-participant test and the violation area: the batch run\'s report');
  check(await downloaded('single.csv') === own.read('single.csv'), 'the single-participant test\'s CSV download');
  check(await downloaded('area.csv') === own.read('area.csv'), 'the violation area\'s CSV download');
  await shot(page, 'page-single-area');
  for (const id of ['#single', '#area', '#permutation']) await page.uncheck(id);

  // The calibrated test takes the permutation test's count, points and seed (with both
  // checked, both run).
  await page.check('#permutation');
  await page.check('#calibrated');
  await page.fill('#permfrom', '0.1');
  await page.fill('#permto', '0.9');
  await page.click('#analyze');
  await waitState('done');
  const calibrated = batch(path.join(sourceDir, 'examples', 'study.txt'),
                           ['-pcts', '10', '-soas', '0', '0', '-permutations', '2000', '-seed', '3',
                            '-permrange', '0.1', '0.9', '-calibrated', '-csv', 'results.csv']);
  check(await page.textContent('#report') === calibrated.read('results.txt'), 'with the calibrated test: the batch run\'s report');
  check((await page.textContent('#report')).includes('Calibrated test of the largest t over percentiles 0.100 to 0.900:'), 'the calibrated test\'s section');
  check(await downloaded('results.csv') === calibrated.read('results.csv'), 'the CSV download with the calibrated test\'s columns');
  await shot(page, 'page-calibrated');
  await page.uncheck('#calibrated');
  await page.uncheck('#permutation');
  await page.fill('#permfrom', '0');
  await page.fill('#permto', '1');
  await page.fill('#permutations', '10000');
  await page.fill('#seed', '1');

  // 4. A trial table dropped on the page: the dialog's guesses, its counts, the batch run's report.
  const tableBytes = fs.readFileSync(path.join(sourceDir, 'examples', 'psychopy.csv'));
  const dataTransfer = await page.evaluateHandle((bytes) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], 'psychopy.csv', { type: 'text/csv' }));
    return dt;
  }, [...tableBytes]);
  await page.dispatchEvent('#data-section', 'drop', { dataTransfer });
  await page.waitForFunction(() => document.getElementById('table-counts').textContent !== '');
  const guessed = await page.evaluate(() => ['subject-column', 'condition-column', 'rt-column', 'x-value', 'y-value', 'xy-value', 'unit']
    .map((id) => document.getElementById(id).value));
  check(JSON.stringify(guessed) === JSON.stringify(['participant', 'condition', 'key_resp.rt', 'V', 'A', 'AV', 's']), `the guesses ${JSON.stringify(guessed)}`);
  const counts = await page.textContent('#table-counts');
  check(counts === '4 subjects. Trials kept: X 119, Y 117, XY 118. Not used: 6 omissions, 0 outside the RT range, ' +
        '0 filtered, 8 of other conditions. 3 repeated header row(s) skipped.', `the counts: ${counts}`);
  // A filter changes the live counts.
  await page.click('#add-filter');
  const filterRow = page.locator('#filters tbody tr').first();
  await filterRow.locator('select').nth(1).selectOption('key_resp.corr');
  await filterRow.locator('input').fill('1');
  await page.waitForFunction((before) => document.getElementById('table-counts').textContent !== before, counts);
  const filtered = await page.textContent('#table-counts');
  check(/ \d+ filtered/.test(filtered) && !filtered.includes(' 0 filtered'), `a keep filter counted: ${filtered}`);
  await shot(page, 'page-table-import');
  await page.click('#analyze');
  await waitState('done');
  const table = batch(path.join(sourceDir, 'examples', 'psychopy.csv'),
                      ['-pcts', '10', '-soas', '0', '0', '-table', 'participant', 'condition', 'key_resp.rt',
                       '-conditions', 'V', 'A', 'AV', '-rtunit', 's', '-keep', 'key_resp.corr', '1',
                       '-summary', 'summary.csv', '-savedata', 'data-lines.txt', '-csv', 'results.csv']);
  check(await page.textContent('#report') === table.read('results.txt'), 'the table\'s report is the batch run\'s');
  check((await page.$$eval('#messages p', (ps) => ps.map((p) => `${p.textContent}\n`).join(''))) === table.stderr, 'the table\'s messages are the batch run\'s');
  check(await downloaded('summary.csv') === table.read('summary.csv'), 'the import summary download is the batch run\'s');
  check(await downloaded('data-lines.txt') === table.read('data-lines.txt'), 'the data lines made from the table');
  await page.click('#leave-table');

  // 4b. Several files dropped together (a PsychoPy data folder's), and a workbook: one table
  // each, read by the page as the program reads a folder and a workbook.
  async function dropFiles(names, dir) {
    const files = names.map((name) => [name, [...fs.readFileSync(path.join(dir, name))]]);
    const transfer = await page.evaluateHandle((list) => {
      const dt = new DataTransfer();
      for (const [name, bytes] of list) dt.items.add(new File([new Uint8Array(bytes)], name));
      return dt;
    }, files);
    await page.dispatchEvent('#data-section', 'drop', { dataTransfer: transfer });
  }
  const psychopyDir = path.join(sourceDir, 'examples', 'psychopy-data');
  await dropFiles(fs.readdirSync(psychopyDir).sort(), psychopyDir);
  await page.waitForFunction(() => document.getElementById('file-name').textContent === 'files (9 files)');
  await page.selectOption('#condition-column', 'stim');
  await page.waitForFunction(() => document.getElementById('x-value').value === 'V');
  await page.click('#add-filter');
  const corrRow = page.locator('#filters tbody tr').first();
  await corrRow.locator('select').nth(1).selectOption('key_resp.corr');
  await corrRow.locator('input').fill('1');
  await page.waitForFunction(() => document.getElementById('table-counts').textContent.startsWith('2 subjects. Trials kept: X 40, Y 43, XY 43.'));
  check((await page.textContent('#table-source')).includes('P01_redundant'), 'the preview shows the first file');
  await shot(page, 'page-several-files');
  await page.click('#analyze');
  await waitState('done');
  const folderRun = batch(psychopyDir, ['-pcts', '10', '-soas', '0', '0', '-table', 'participant', 'stim', 'key_resp.rt',
                                        '-conditions', 'V', 'A', 'AV', '-rtunit', 's', '-keep', 'key_resp.corr', '1']);
  check(await page.textContent('#report') === folderRun.read('results.txt'), 'the report of files dropped together is the batch run\'s of their folder');
  check((await page.textContent('#messages')).includes('6 files of the folder "files" passed over'), 'the other files are passed over with a note');
  await page.click('#leave-table');
  await dropFiles(['gorilla.xlsx'], path.join(sourceDir, 'examples'));
  await page.waitForFunction(() => document.getElementById('table-source').textContent.includes('Excel workbook'));
  check((await page.$$eval('#table-preview thead th', (ths) => ths.map((th) => th.textContent))).includes('Reaction Time'),
        'the workbook\'s header in the preview');
  check((await page.$$eval('#sheet option', (os) => os.map((o) => o.value))).join('|') === 'data_exp_12345-v3_task-abcd|Notes',
        'the workbook\'s sheets are offered');
  check(await page.inputValue('#rt-column') === 'Reaction Time', 'Gorilla\'s RT column is guessed');
  await page.selectOption('#sheet', 'Notes');
  await page.waitForFunction(() => document.body.dataset.importable === 'false');
  await page.selectOption('#sheet', 'data_exp_12345-v3_task-abcd');
  await page.waitForFunction(() => document.body.dataset.importable === 'true');
  await page.click('#leave-table');
  // An SOA column: its SOAs offered, one analysed as the batch run's -soa analyses it.
  await dropFiles(['pandas-soa.csv'], path.join(sourceDir, 'examples'));
  await page.waitForFunction(() => document.getElementById('soa-column').options.length > 1);
  await page.fill('#x-value', 'V');
  await page.fill('#y-value', 'A');
  await page.fill('#xy-value', 'VA');
  await page.selectOption('#soa-column', 'soa');
  await page.waitForFunction(() => document.getElementById('soa-value').options.length === 3);
  check((await page.$$eval('#soa-value option', (os) => os.map((o) => o.value))).join(' ') === '-33 0 33',
        'the SOA column\'s SOAs are offered');
  await page.selectOption('#soa-value', '-33');
  await page.waitForFunction(() => document.getElementById('soax').value === '33' &&
                                   document.body.dataset.importable === 'true');
  await page.click('#analyze');
  await waitState('done');
  const soaRun = batch(path.join(sourceDir, 'examples', 'pandas-soa.csv'),
                       ['-pcts', '10', '-table', 'subject', 'condition', 'rt', '-conditions', 'V', 'A', 'VA',
                        '-soacolumn', 'soa', '-soa', '-33']);
  check(await page.textContent('#report') === soaRun.read('results.txt') && soaRun.read('results.txt') !== '',
        'the report of one SOA is the batch run\'s with -soa');
  await shot(page, 'page-soa-column');
  await page.click('#leave-table');
  await page.fill('#soax', '0');  // the SOA chosen set it
  // PsyToolkit's files without a header row: their columns named.
  const psytoolkitDir = path.join(sourceDir, 'examples', 'psytoolkit');
  await dropFiles(fs.readdirSync(psytoolkitDir).sort(), psytoolkitDir);
  await page.waitForFunction(() => document.getElementById('file-name').textContent === 'files (2 files)');
  await page.fill('#column-names', 'block,cond,rt,status');
  await page.dispatchEvent('#column-names', 'change');
  await page.waitForFunction(() => document.getElementById('table-source').textContent.includes('no header row, its columns named'));
  await page.selectOption('#subject-column', '@file');
  await page.selectOption('#condition-column', 'cond');
  await page.selectOption('#rt-column', 'rt');
  await page.fill('#x-value', 'vis');
  await page.fill('#y-value', 'aud');
  await page.fill('#xy-value', 'both');
  await page.click('#add-filter');
  const statusRow = page.locator('#filters tbody tr').first();
  await statusRow.locator('select').nth(1).selectOption('status');
  await statusRow.locator('input').fill('1');
  await page.waitForFunction(() => document.getElementById('table-counts').textContent.startsWith('2 subjects.'));
  await page.click('#analyze');
  await waitState('done');
  const namedRun = batch(psytoolkitDir, ['-pcts', '10', '-soas', '0', '0', '-table', '@file', 'cond', 'rt',
                                         '-columns', 'block,cond,rt,status', '-conditions', 'vis', 'aud', 'both',
                                         '-keep', 'status', '1']);
  check(await page.textContent('#report') === namedRun.read('results.txt') && namedRun.read('results.txt') !== '',
        'files without a header row, their columns named: the batch run\'s report');
  await page.click('#leave-table');
  // MATLAB's two 0/1 columns: the second condition column joins them.
  await dropFiles(['matlab-writetable.csv'], path.join(sourceDir, 'examples'));
  await page.waitForFunction(() => document.getElementById('condition-column-2').options.length > 1);
  await page.selectOption('#subject-column', 'Subject');  // not the last table's @file
  await page.selectOption('#condition-column', 'Visual');
  await page.selectOption('#condition-column-2', 'Auditory');
  await page.waitForFunction(() => [...document.getElementById('condition-values').options].map((o) => o.value).join(' ') === '1+0 0+1 1+1');
  await page.fill('#x-value', '1+0');
  await page.fill('#y-value', '0+1');
  await page.fill('#xy-value', '1+1');
  await page.selectOption('#unit', 's');
  await page.waitForFunction(() => document.body.dataset.importable === 'true');
  await page.click('#analyze');
  await waitState('done');
  const joinedRun = batch(path.join(sourceDir, 'examples', 'matlab-writetable.csv'),
                          ['-pcts', '10', '-soas', '0', '0', '-table', 'Subject', 'Visual+Auditory', 'RT',
                           '-conditions', '1+0', '0+1', '1+1', '-rtunit', 's']);
  check(await page.textContent('#report') === joinedRun.read('results.txt') && joinedRun.read('results.txt') !== '',
        'two condition columns joined: the batch run\'s report');
  await page.click('#leave-table');
  // A Presentation log: the header row is the RT table's, past the title and the event table.
  await dropFiles(['vp07.log'], path.join(sourceDir, 'examples', 'presentation'));
  await page.waitForFunction(() => document.getElementById('table-source').textContent.includes('147 line(s) before the header skipped'));
  await page.click('#leave-table');

  // 5. The permutation test: progress, Cancel, and the page goes on.
  await page.click('#example');
  await page.waitForFunction(() => document.getElementById('data').value.length > 1000);
  await page.check('#permutation');
  await page.fill('#permutations', '50000000');
  await page.click('#analyze');
  await page.waitForFunction(() => Number(document.getElementById('progress').value) > 0, null, { timeout: 60000 });
  await shot(page, 'page-permutation-progress');
  check(await page.isEnabled('#cancel'), 'Cancel is offered while the test runs');
  await page.click('#cancel');
  check(await state() === 'cancelled' && await page.textContent('#report') === '', 'the cancelled run leaves no report');
  check((await page.textContent('#messages')).includes('cancelled'), 'the page says the run was cancelled');
  await page.fill('#permutations', '2000');
  await page.click('#analyze');
  await waitState('done');
  const permutation = batch(path.join(sourceDir, 'examples', 'study.txt'), ['-pcts', '10', '-soas', '0', '0', '-permutations', '2000', '-seed', '1']);
  check(await page.textContent('#report') === permutation.read('results.txt'), 'after Cancel a new run gives the batch run\'s permutation report');
  await page.uncheck('#permutation');

  // 6. Bad data: the batch run's messages, shown in the page.
  const bad = '400 500 600\n410 x20 610\n300 350 380\n';
  fs.writeFileSync(path.join(scratch, 'bad.txt'), bad);
  await page.fill('#data', bad);
  await page.click('#analyze');
  await waitState('done');
  const badRun = batch(path.join(scratch, 'bad.txt'), ['-pcts', '10', '-soas', '0', '0']);
  const shown = await page.$$eval('#messages p', (ps) => ps.map((p) => p.textContent));
  check(shown.join('\n') + '\n' === badRun.stderr && shown.length > 0, `bad data: the batch run's messages (${shown[0]})`);
  check(await page.$$eval('#messages p.error', (ps) => ps.length) === shown.length, 'shown as errors');
  check(!await page.isVisible('#figure-controls') && !await page.isVisible('#downloads'),
        'after a failed run no figure and no results to download');
  await shot(page, 'page-bad-data');

  // 7. A fresh browser (nothing remembered): a table whose first row is XY maps its values as
  // the batch run and the import dialog guess them (X, Y, XY), and Analyze pressed before the
  // table's preview came back analyses the table's own choices, not those of the table before.
  {
    const fresh = await browser.newContext();
    const page2 = await fresh.newPage();
    page2.on('pageerror', (e) => pageErrors.push(String(e)));
    await page2.goto(origin);
    await page2.waitForFunction(() => document.body.dataset.state === 'ready');
    let xyFirst = 'subject,condition,rt\n';
    for (let s = 1; s <= 6; ++s) {
      for (const [c, base] of [['XY', 240], ['X', 300], ['Y', 310]])
        for (let k = 0; k < 20; ++k) xyFirst += `S${s},${c},${base + 7 * k + ((s * 13 + k * 5) % 11)}\n`;
    }
    fs.writeFileSync(path.join(scratch, 'xy-first.csv'), xyFirst);
    await page2.evaluate((text) => {
      const dt = new DataTransfer();
      dt.items.add(new File([text], 'xy-first.csv', { type: 'text/csv' }));
      document.getElementById('data-section').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
      document.getElementById('analyze').click();
    }, xyFirst);
    await page2.waitForFunction(() => document.body.dataset.state === 'done', null, { timeout: 60000 });
    const mapping = await page2.evaluate(() => ['x-value', 'y-value', 'xy-value'].map((id) => document.getElementById(id).value));
    check(JSON.stringify(mapping) === '["X","Y","XY"]', `a table whose first row is XY: X, Y and XY as the dialog guesses them (${mapping})`);
    const xyRun = batch(path.join(scratch, 'xy-first.csv'), ['-pcts', '10', '-soas', '0', '0', '-table', 'subject', 'condition', 'rt']);
    check(await page2.textContent('#report') === xyRun.read('results.txt') && xyRun.read('results.txt').includes('!!'),
          'Analyze before the preview came back: the batch run\'s report with the guessed mapping');

    // 8. Heavy input: a table of 5000 columns gets a preview of its first columns and column
    // lists of at most 200 names (the one wanted found by typing part of its name); a pasted
    // table opens the import; a large pasted text and a binary file never fill the box.
    const names = ['subject', 'condition', ...Array.from({ length: 4997 }, (_, i) => `extra${i}`), 'rt'];
    let wide = names.join(',') + '\n';
    for (const line of xyFirst.trim().split('\n').slice(1)) {
      const [subject, condition, rt] = line.split(',');
      wide += [subject, condition, ...Array(4997).fill('0'), rt].join(',') + '\n';
    }
    await page2.evaluate((text) => {
      const dt = new DataTransfer();
      dt.items.add(new File([text], 'wide.csv', { type: 'text/csv' }));
      document.getElementById('data-section').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
    }, wide);
    await page2.waitForFunction(() => document.getElementById('table-source').textContent.includes('wide.csv'));
    const shape = await page2.evaluate(() => ({
      previewColumns: document.querySelectorAll('#table-preview thead th').length,
      options: ['subject-column', 'condition-column', 'rt-column'].map((id) => document.getElementById(id).options.length),
      chosen: ['subject-column', 'condition-column', 'rt-column'].map((id) => document.getElementById(id).value),
      find: !document.getElementById('column-find-row').hidden,
    }));
    check(shape.previewColumns === 41 && shape.options.every((n) => n <= 201) && shape.find &&
          JSON.stringify(shape.chosen) === '["subject","condition","rt"]',
          `a table of 5000 columns: a preview of 40, lists of at most 200, the guesses kept (${JSON.stringify(shape)})`);
    await page2.fill('#column-find', 'extra4321');
    const found = await page2.$$eval('#subject-column option', (o) => o.map((x) => x.value));
    // Besides the matches, the subject column offers the file's name.
    check(found.includes('extra4321') && found.includes('subject') && found.includes('@file') && found.length === 3,
          `Find a column lists the matches (${found})`);
    await shot(page2, 'page-wide-table');
    await page2.click('#leave-table');

    const pasted = await page2.evaluate((text) => {
      const dt = new DataTransfer();
      dt.setData('text/plain', text);
      document.getElementById('data').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
      return { boxLength: document.getElementById('data').value.length,
               importShown: !document.getElementById('table-import').hidden };
    }, xyFirst);
    check(pasted.importShown && pasted.boxLength === 0, 'a pasted table opens the import');
    await page2.waitForFunction(() => document.getElementById('table-counts').textContent.startsWith('6 subjects'));
    await page2.click('#leave-table');

    const large = await page2.evaluate(() => {
      const line = Array.from({ length: 60 }, (_, k) => 300 + k).join(' ');
      const text = Array(30000).fill(line).join('\n');
      const dt = new DataTransfer();
      dt.setData('text/plain', text);
      document.getElementById('data').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
      return { pasted: text.length, boxLength: document.getElementById('data').value.length };
    });
    check(large.boxLength > 0 && large.boxLength <= 512 * 1024 && large.pasted > 5e6,
          `a pasted text of ${(large.pasted / 1e6).toFixed(1)} MB is analysed as a file; the box shows its beginning (${large.boxLength} characters)`);

    const binary = await page2.evaluate(() => {
      const bytes = new Uint8Array(2 << 20);
      for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 2654435761) >>> 24;
      const dt = new DataTransfer();
      dt.items.add(new File([bytes], 'junk.txt'));
      document.getElementById('data-section').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
      return true;
    });
    await page2.waitForFunction(() => document.getElementById('messages').textContent.includes('not a text file'));
    check(binary && await page2.inputValue('#data') === '', 'a binary file is refused without filling the box');
    await fresh.close();
  }

  // 9. Plan a study: the example pilot in the box, a small grid, the permutation test ticked;
  // the report (its command aside) and the plan's table are the batch run's, the figure has
  // a panel per test; a long plan shows its progress and Cancel ends it.
  {
    const pilot = fs.readFileSync(path.join(sourceDir, 'examples', 'pilot.txt'), 'utf8');
    await page.fill('#data', pilot);
    await page.fill('#pcts', '5');
    for (const id of ['grice', 'capacity', 'vertical', 'single', 'area', 'calibrated']) await page.uncheck(`#${id}`);
    await page.check('#permutation');
    await page.fill('#permutations', '200');
    await page.fill('#seed', '4');
    await page.fill('#plan-subjects', '6,10');
    await page.fill('#plan-trials', '20,30');
    await page.fill('#plan-studies', '60');
    await page.click('#plan');
    await waitState('done');
    fs.writeFileSync(path.join(scratch, 'data.txt'), pilot);
    const planRun = batch(path.join(scratch, 'data.txt'), ['-pcts', '5', '-soas', '0', '0', '-permutations', '200',
                                                          '-seed', '4', '-plan', '6,10', '20,30', '-effect', '10',
                                                          '-studies', '60', '-plancsv', 'plan.csv']);
    const report = await page.textContent('#report');
    const cut = (t) => t.slice(0, t.indexOf('The plan is reproduced'));
    check(report.includes('POWER: the share of studies') && cut(report) === cut(planRun.read('results.txt')),
          'the plan\'s report is the batch run\'s');
    check(await downloaded('plan.csv') === planRun.read('plan.csv'), 'the plan\'s table is the batch run\'s -plancsv file');
    const panels = await page.$$eval('#figure svg.plan g.panel', (gs) => gs.map((g) => [g.dataset.test, g.querySelectorAll('polyline.curve').length]));
    check(JSON.stringify(panels) === '[["uncorrected",2],["permutation",2]]', `the plan's figure: a panel per test (${JSON.stringify(panels)})`);
    const command = await page.textContent('#plan-command-line');
    check(command.includes('-plan 6,10 20,30 -effect 10 -studies 60') && !command.includes('-grice'),
          `the plan's command line (${command})`);
    await shot(page, 'page-plan');
    await page.fill('#plan-studies', '100000');
    await page.fill('#plan-subjects', '40');
    await page.fill('#plan-trials', '100');
    await page.click('#plan');
    await page.waitForFunction(() => /Simulated: [1-9]/.test(document.getElementById('plan-progress-text').textContent),
                               null, { timeout: 60000 });
    check(await page.isEnabled('#plan-cancel'), 'a long plan shows its progress and offers Cancel');
    await page.click('#plan-cancel');
    await waitState('cancelled');
    check((await page.textContent('#messages')).includes('The plan was cancelled'), 'Cancel ends the plan');
    await page.fill('#plan-studies', '1000');
    await page.fill('#plan-subjects', '10,20,30,40');
    await page.fill('#plan-trials', '20,40,60,100');
  }

  // 10. A trial table's comparison: the contrast column and its levels chosen in the import;
  // the report and the table are the batch run's, the figure has both levels' intervals.
  {
    const groups = fs.readFileSync(path.join(sourceDir, 'examples', 'groups.csv'), 'utf8');
    await page.uncheck('#permutation');
    await page.evaluate((text) => {
      const dt = new DataTransfer();
      dt.items.add(new File([text], 'groups.csv', { type: 'text/csv' }));
      document.getElementById('data-section').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
    }, groups);
    await page.waitForFunction(() => document.getElementById('table-counts').textContent.startsWith('16 subjects'));
    await page.selectOption('#contrast-column', 'previous');
    await page.fill('#contrast-levels', 'repeat,switch');
    await page.dispatchEvent('#contrast-levels', 'change');
    await page.check('#permutation');
    await page.fill('#permutations', '500');
    await page.fill('#pcts', '5');
    await page.click('#analyze');
    await waitState('done');
    const command = await page.textContent('#command-line');
    const contrastRun = batch(path.join(sourceDir, 'examples', 'groups.csv'),
                              command.split(' ').slice(3).map((w) => w.replace(/^'(.*)'$/, '$1')));
    check(await page.textContent('#report') === contrastRun.read('results.txt') &&
          contrastRun.read('results.txt').includes('Contrast of the violation within subjects'),
          `the contrast's report is the batch run's (${command})`);
    check(await downloaded('comparison.csv') === contrastRun.read('comparison.csv'),
          'the contrast\'s table is the batch run\'s');
    check(undated(await downloaded('report.html') ?? '') === undated(contrastRun.read('report.html')) &&
          contrastRun.read('report.html').includes('id="comparison"'),
          'the contrast\'s report for a paper is the batch run\'s');
    const intervals = await page.$$eval('#figure svg.comparison line.interval', (ls) => ls.length);
    check(intervals === 10, `the comparison's figure: an interval per level and point (${intervals})`);
    await shot(page, 'page-contrast');
    await page.click('#leave-table');
  }

  // 11. Nothing leaves the page; what it downloads stays small.
  const outside = requests.filter((u) => !u.startsWith(origin) && !u.startsWith('blob:') && !u.startsWith('data:'));
  check(outside.length === 0, `no request outside ${origin} (${outside.join(', ') || 'none'})`);
  const distBytes = fs.readdirSync(distDir).reduce((n, f) => n + fs.statSync(path.join(distDir, f)).size, 0);
  console.log(`the page's files: ${(distBytes / 1024).toFixed(0)} KB`);
  check(distBytes <= 1.5 * 1024 * 1024, 'everything the page downloads is within 1.5 MB');
  check(pageErrors.length === 0, `no script errors (${pageErrors.join('; ') || 'none'})`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
console.log(failures.length ? `${failures.length} checks failed` : 'all checks passed');
process.exit(failures.length ? 1 : 0);
