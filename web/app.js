// The page: data in (typed, pasted, opened or dropped; a trial table through the import), the
// analysis's settings, the run in a worker (the program's own batch run compiled to
// WebAssembly, given the parameters the command line would get), its messages, report,
// figures and files. Nothing leaves the page.
(() => {
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();

  // The data: the text box, or a file's bytes as the program would read them.
  // The data: typed lines, one file's bytes, or several files ([{name, bytes}], a folder's or
  // files opened together) read as one trial table.
  const input = { table: false, name: 'data.txt', bytes: null, files: null };
  const Outputs = { report: 'results.txt', csv: 'results.csv', vertical: 'vertical.csv',
                    single: 'single.csv', area: 'area.csv', summary: 'summary.csv',
                    dataLines: 'data-lines.txt', plan: 'plan.csv', comparison: 'comparison.csv',
                    html: 'report.html' };
  // Text larger than this is not copied into the box (the file's bytes are analysed).
  const MaxBoxText = 512 << 10;
  // A table wider than this: the preview shows its first columns, and the column lists hold
  // the matches of "Find a column" (a page with thousands of options and cells at once
  // stops answering for many seconds).
  const MaxListedColumns = 200;
  const MaxPreviewColumns = 40;
  const MaxListedValues = 200;

  let worker = null;      // the analysis's worker (ended by Cancel)
  let previewer = null;   // the trial table's worker for the import's live counts
  let lastRun = null;
  const urls = [];

  // ---------------------------------------------------------------- parameters

  function inputName() {
    // The data file is always the first parameter; a name that reads as an option is not.
    const name = input.name || 'data.txt';
    return name.startsWith('-') ? `./${name}` : name;
  }

  function tableChoices({ forPreview = false, unitGuessed = false } = {}) {
    const choices = ['-table', $('subject-column').value, conditionColumn(), $('rt-column').value,
                     '-conditions', $('x-value').value, $('y-value').value, $('xy-value').value];
    if (!unitGuessed) choices.push('-rtunit', $('unit').value);
    if ($('range-given').checked) choices.push('-rtrange', $('range-min').value, $('range-max').value);
    for (const row of $('filters').tBodies[0].rows) {
      const [kind, column, value] = row.querySelectorAll('select, input');
      // A new row removes nothing until its value is filled in.
      if (value.value !== '') choices.push(`-${kind.value}`, column.value, value.value);
    }
    const catchValue = $('catch-value').value.trim();
    if (catchValue !== '') choices.push('-catch', catchValue);
    if ($('skip-rows').value !== '') choices.push('-skiprows', $('skip-rows').value);
    if ($('decimal').value !== '') choices.push('-decimal', $('decimal').value);
    if ($('column-names').value.trim() !== '') choices.push('-columns', $('column-names').value.trim());
    if (!$('sheet').disabled && $('sheet').value !== '') choices.push('-sheet', $('sheet').value);
    if ($('soa-column').value !== '') {
      choices.push('-soacolumn', $('soa-column').value);
      if ($('soa-value').value !== '') choices.push('-soa', $('soa-value').value);
    }
    // A comparison: between the groups of a column, or between two levels within subjects.
    const pair = (id) => $(id).value.split(',').map((v) => v.trim()).filter((v) => v !== '');
    if ($('group-column').value !== '') {
      choices.push('-group', $('group-column').value);
      if (pair('groups').length === 2) choices.push('-groups', ...pair('groups'));
      if (!forPreview) choices.push('-groupcsv', Outputs.comparison);
    } else if ($('contrast-column').value !== '' && pair('contrast-levels').length === 2) {
      choices.push('-contrast', $('contrast-column').value, ...pair('contrast-levels'));
      if (!forPreview) choices.push('-contrastcsv', Outputs.comparison);
    }
    if (!forPreview) choices.push('-summary', Outputs.summary, '-savedata', Outputs.dataLines);
    // A value cannot hold a line break: the parameters cross one per line.
    return choices.map((c) => String(c).replace(/[\r\n]+/g, ' '));
  }

  // The condition column, or two joined by "+" (two 0/1 columns).
  function conditionColumn() {
    const second = $('condition-column-2').value;
    return $('condition-column').value + (second ? `+${second}` : '');
  }

  // The option table (from the module): each control's tooltip is its option's help, and a
  // control naming an option the table lacks is an error on the console. The page keeps the
  // table for its tests (document.body.dataset.options: the options its controls name).
  function describeControls(options) {
    const rows = new Map(options.map((row) => [row.name, row]));
    const named = new Set();
    for (const control of document.querySelectorAll('[data-option]')) {
      const row = rows.get(control.dataset.option);
      if (!row) {
        console.error(`The control ${control.id} names ${control.dataset.option}, which is no option.`);
        continue;
      }
      named.add(row.name);
      const label = control.closest('label') || document.querySelector(`label[for="${control.id}"]`);
      if (label && !label.title) label.title = `${row.name}: ${row.details}`;
    }
    document.body.dataset.options = [...named].sort().join(' ');
  }

  // The tables a checked test writes, under the page's names.
  const TestOutputs = [['-vertical', '-verticalcsv', () => Outputs.vertical],
                       ['-single', '-singlecsv', () => Outputs.single],
                       ['-area', '-areacsv', () => Outputs.area]];

  // The settings' controls as the batch run's options: each control names its option
  // (data-option, its value's place in data-index), and counts only while one of the check
  // boxes data-when names is checked.
  function chosenOptions(section) {
    const chosen = new Map();
    for (const control of document.querySelectorAll(`${section} [data-option]`)) {
      const option = control.dataset.option;
      const when = (control.dataset.when || '').split(' ').filter(Boolean);
      if (when.length && !when.some((id) => $(id).checked)) continue;
      // An SOA column gives each analysis its SOAs.
      if (option === '-soas' && input.table && $('soa-column').value !== '') continue;
      if (control.type === 'checkbox') {
        if (control.checked) chosen.set(option, []);
        continue;
      }
      const values = chosen.get(option) || [];
      values[Number(control.dataset.index || 0)] = control.value.trim();
      chosen.set(option, values);
    }
    return chosen;
  }

  function flat(chosen) {
    const p = [];
    for (const [option, values] of chosen) p.push(option, ...values);
    return p;
  }

  // A checked test's table is written under the page's name.
  function analysisOptions() {
    const chosen = chosenOptions('#settings');
    const p = flat(chosen);
    for (const [test, output, name] of TestOutputs) if (chosen.has(test)) p.push(output, name());
    return p;
  }

  // A plan: the analysis's settings of the tests it counts, the grid, effect and studies.
  const NotPlanned = ['-grice', '-single', '-resamples'];

  function planParameters() {
    const chosen = chosenOptions('#settings');
    for (const option of NotPlanned) chosen.delete(option);
    const p = [inputName(), Outputs.report, ...flat(chosen), ...flat(chosenOptions('#plan-section'))];
    if (input.table) {
      const choices = tableChoices();
      // A plan has one SOA of an SOA column: the first unless one is chosen.
      if ($('soa-column').value !== '' && $('soa-value').value === '' && $('soa-value').options.length > 1)
        choices.push('-soa', $('soa-value').options[1].value);
      p.push(...choices);
    }
    p.push('-plancsv', Outputs.plan, '-html', Outputs.html);
    return p;
  }

  // A table's comparison replaces the analysis: its report, table and figure.
  function comparing() {
    return input.table && ($('group-column').value !== '' || $('contrast-column').value !== '');
  }

  function parameters() {
    if (comparing()) {
      const chosen = chosenOptions('#settings');
      for (const option of ['-grice', '-single', '-resamples', '-vertical', '-vpoints', '-capacity',
                            '-design', '-area', '-calibrated'])
        chosen.delete(option);
      return [inputName(), Outputs.report, ...flat(chosen), ...tableChoices(), '-html', Outputs.html];
    }
    const p = [inputName(), Outputs.report, ...analysisOptions()];
    if (input.table) p.push(...tableChoices());
    p.push('-csv', Outputs.csv, '-html', Outputs.html);
    return p;
  }

  function quoted(p) {
    return /^[\w.,/:+-]+$/.test(p) ? p : `'${p.replace(/'/g, `'\\''`)}'`;
  }

  function showCommandLine() {
    $('command-line').textContent = ['quellon', ...parameters()].map(quoted).join(' ');
    $('plan-command-line').textContent = ['quellon', ...planParameters()].map(quoted).join(' ');
  }

  function dataBytes() {
    return input.bytes ?? encoder.encode($('data').value);
  }

  // ---------------------------------------------------------------- messages and files

  function showMessages(text, failed) {
    const box = $('messages');
    box.replaceChildren();
    for (const line of text.split('\n').filter((l) => l !== '')) {
      const p = document.createElement('p');
      p.textContent = line;
      if (failed) p.className = 'error';
      box.appendChild(p);
    }
  }

  function download(name, blob) {
    const url = URL.createObjectURL(blob);
    urls.push(url);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  // The results' files after a successful analysis; the import's files whenever it wrote them
  // (after a failed run the batch run's CSV tables hold their headers only).
  function offerFiles(files, analysed) {
    const box = $('downloads');
    box.replaceChildren();
    const labels = [[Outputs.report, 'Report', 'text/plain'],
                    [Outputs.html, 'Report for a paper (HTML)', 'text/html'],
                    [Outputs.csv, 'Results table (CSV)', 'text/csv'],
                    [Outputs.vertical, 'Vertical test (CSV)', 'text/csv'],
                    [Outputs.single, 'Single-participant test (CSV)', 'text/csv'],
                    [Outputs.area, 'Violation area (CSV)', 'text/csv'],
                    [Outputs.plan, 'Plan table (CSV)', 'text/csv'],
                    [Outputs.comparison, 'Comparison table (CSV)', 'text/csv'],
                    [Outputs.summary, 'Import summary (CSV)', 'text/csv'],
                    [Outputs.dataLines, 'Data lines made from the table', 'text/plain']];
    for (const [name, label, type] of labels) {
      const bytes = files[name];
      if (!bytes || bytes.length === 0) continue;
      if (!analysed && name !== Outputs.summary && name !== Outputs.dataLines) continue;
      const url = URL.createObjectURL(new Blob([bytes], { type }));
      urls.push(url);
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      a.textContent = `${label}`;
      a.className = 'download';
      a.dataset.file = name;
      box.appendChild(a);
    }
    box.hidden = box.childElementCount === 0;
  }

  // ---------------------------------------------------------------- the analysis

  let mode = 'analysis';  // what the worker runs: an analysis or a plan

  function busy(on) {
    $('analyze').disabled = on;
    $('plan').disabled = on;
    $('cancel').disabled = !on || mode !== 'analysis';
    $('plan-cancel').disabled = !on || mode !== 'plan';
    $('progress-row').hidden = !on || mode !== 'analysis';
    $('plan-progress-row').hidden = !on || mode !== 'plan';
    document.body.dataset.state = on ? 'busy' : 'done';
  }

  function newWorker() {
    const w = new Worker('worker.js');
    w.onerror = (event) => {
      busy(false);
      showMessages(`The page could not run the analysis: ${event.message}`, true);
    };
    return w;
  }

  // Results of other data are not left on show.
  function clearResults() {
    while (urls.length) URL.revokeObjectURL(urls.pop());
    $('report').textContent = '';
    $('figure').replaceChildren();
    $('figure-controls').hidden = true;
    $('downloads').hidden = true;
    showMessages('', false);
  }

  let runStarted = 0;

  function onWorkerMessage(event) {
    const answer = event.data;
    if (answer.type === 'progress' && mode === 'plan') {
      $('plan-progress').value = answer.done / answer.total;
      $('plan-progress-text').textContent = `Simulated: ${Math.round(answer.done).toLocaleString('en')} of ` +
                                            `${Math.round(answer.total).toLocaleString('en')} studies`;
    } else if (answer.type === 'progress') {
      $('progress').value = answer.done / answer.total;
      // Any long test reports here (sign vectors, resamples): the steps of the one running.
      $('progress-text').textContent = `Testing: ${Math.round(answer.done).toLocaleString('en')} of ` +
                                       `${Math.round(answer.total).toLocaleString('en')} steps`;
    } else if (answer.type === 'error') {
      busy(false);
      showMessages(`The page could not run the analysis: ${answer.message}`, true);
    } else if (answer.type === 'figure') {
      drawFigure(answer);
    } else if (answer.type === 'options') {
      describeControls(answer.options);
    } else if (answer.type === 'done') {
      busy(false);
      const report = answer.files[Outputs.report];
      $('report').textContent = report ? new TextDecoder().decode(report) : '';
      // A failed analysis ends without a report, whatever the exit code.
      showMessages(answer.messages, answer.exitCode !== 0 || !report || report.length === 0);
      offerFiles(answer.files, report && report.length > 0);
      if (report && report.length > 0 && mode === 'plan') drawPlanFigure(answer.files[Outputs.plan]);
      else if (report && report.length > 0 && answer.files[Outputs.comparison])
        drawComparisonFigure(answer.files[Outputs.comparison]);
      else if (report && report.length > 0) offerFigures(answer);
      document.body.dataset.analysedMs = String(Math.round(performance.now() - runStarted));
      document.body.dataset.exitCode = String(answer.exitCode);
    }
  }

  // The worker is started (and the program compiled) as soon as the page loads, so the first
  // analysis need not wait for it; Cancel ends it and the next run starts a new one.
  function ensureWorker() {
    if (!worker) {
      worker = newWorker();
      worker.onmessage = onWorkerMessage;
      worker.postMessage({ type: 'load' });
    }
    return worker;
  }

  function drawComparisonFigure(bytes) {
    $('figure').replaceChildren(QuellonFigure.drawComparison(new TextDecoder().decode(bytes)));
    document.body.dataset.figure = 'comparison';
  }

  function drawPlanFigure(bytes) {
    if (!bytes) return;
    $('figure').replaceChildren(QuellonFigure.drawPlan(new TextDecoder().decode(bytes)));
    document.body.dataset.figure = 'plan';
  }

  function plan() {
    if (reading > 0 || (input.table && previewPending)) {
      $('plan-progress-text').textContent = 'Reading the table…';
      return;
    }
    clearResults();
    if (worker && document.body.dataset.state === 'busy') {
      worker.terminate();
      worker = null;
    }
    mode = 'plan';
    busy(true);
    $('plan-progress').removeAttribute('value');
    $('plan-progress-text').textContent = 'Planning…';
    runStarted = performance.now();
    if (input.table) remember();
    const params = planParameters();
    showCommandLine();
    ensureWorker().postMessage({ type: 'run', params, input: input.files ? null : dataBytes(),
                                 files: input.files, outputs: Object.values(Outputs) });
  }

  function analyze() {
    // A file still being read, and a table's choices until its preview has come back: the
    // analysis waits for them (the data or choices before would be analysed otherwise).
    if (reading > 0 || (input.table && previewPending)) {
      analyzeWhenPreviewed = true;
      document.body.dataset.state = 'waiting';  // not the last run's "done"
      $('progress-text').textContent = 'Reading the table…';
      return;
    }
    clearResults();
    if (worker && document.body.dataset.state === 'busy') {
      worker.terminate();
      worker = null;
    }
    mode = 'analysis';
    busy(true);
    $('progress').removeAttribute('value');
    $('progress-text').textContent = 'Analysing…';
    runStarted = performance.now();
    // The import's choices are remembered for the next table, as the program's dialog does.
    if (input.table) remember();
    const params = parameters();
    showCommandLine();
    ensureWorker().postMessage({ type: 'run', params, input: input.files ? null : dataBytes(),
                                 files: input.files, outputs: Object.values(Outputs) });
  }

  // Other data: a run of the old data ends, its results go.
  function newData() {
    if (worker && document.body.dataset.state === 'busy') {
      worker.terminate();
      worker = null;
      busy(false);
    }
    clearResults();
  }

  function cancel() {
    if (!worker || document.body.dataset.state !== 'busy') return;
    worker.terminate();
    worker = null;
    busy(false);
    ensureWorker();
    document.body.dataset.state = 'cancelled';
    showMessages(mode === 'plan' ? 'The plan was cancelled: there are no results.'
                                 : 'The analysis was cancelled: there are no results.', true);
  }

  // ---------------------------------------------------------------- figures

  const FigureKinds = [['cdf', 'CDFs and race-model bound'], ['capacity', 'Capacity coefficients C(t)'],
                       ['vertical', 'Vertical test: d(t)']];

  function offerFigures(run) {
    const kinds = $('figure-kind');
    kinds.replaceChildren();
    const wanted = { cdf: true, capacity: $('capacity').checked, vertical: $('vertical').checked };
    for (const [kind, label] of FigureKinds) {
      if (!wanted[kind]) continue;
      kinds.appendChild(new Option(label, kind));
    }
    const subjects = $('figure-subject');
    subjects.replaceChildren(new Option('the group', '0'));
    run.subjects.forEach((label, i) => subjects.appendChild(new Option(`subject ${label}`, String(i + 1))));
    $('figure-controls').hidden = false;
    requestFigure();
  }

  function requestFigure() {
    if (!worker) return;
    worker.postMessage({ type: 'figure', kind: $('figure-kind').value,
                         subject: Number($('figure-subject').value) });
  }

  function drawFigure(answer) {
    const box = $('figure');
    box.replaceChildren();
    const svg = QuellonFigure.draw(answer.kind, answer.model, { subject: answer.subject });
    box.appendChild(svg);
    document.body.dataset.figure = `${answer.kind}:${answer.subject}`;
  }

  function figureName(extension) {
    const subject = $('figure-subject').value;
    return `${$('figure-kind').value}${subject === '0' ? '' : `-subject-${subject}`}.${extension}`;
  }

  function svgText() {
    const svg = $('figure').querySelector('svg');
    return svg ? new XMLSerializer().serializeToString(svg) : null;
  }

  function savePng() {
    const text = svgText();
    if (!text) return;
    const svg = $('figure').querySelector('svg');
    const width = Number(svg.getAttribute('width')), height = Number(svg.getAttribute('height'));
    const scale = 2;  // 2000 x 1400 pixels: sharp in print at about 17 cm
    const image = new Image();
    const url = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = width * scale;
      canvas.height = height * scale;
      const g = canvas.getContext('2d');
      g.fillStyle = 'white';
      g.fillRect(0, 0, canvas.width, canvas.height);
      g.drawImage(image, 0, 0, canvas.width, canvas.height);
      URL.revokeObjectURL(url);
      canvas.toBlob((blob) => download(figureName('png'), blob), 'image/png');
    };
    image.src = url;
  }

  // ---------------------------------------------------------------- the trial table's import

  let previewSeq = 0;
  let previewPending = false;      // a preview was asked for and has not come back
  let analyzeWhenPreviewed = false;  // Analyze was pressed meanwhile: run it with the answer

  function remembered() {
    try {
      return JSON.parse(localStorage.getItem('quellon.import') || '{}');
    } catch {
      return {};
    }
  }

  function remember() {
    try {
      localStorage.setItem('quellon.import', JSON.stringify({
        subject: $('subject-column').value, condition: conditionColumn(),
        rt: $('rt-column').value, x: $('x-value').value, y: $('y-value').value,
        xy: $('xy-value').value, catchValue: $('catch-value').value,
      }));
    } catch {
      // Storage may be off (a private window): the guesses serve.
    }
  }

  // The names a column list offers: all of them, or for a wide table those that match "Find
  // a column" (at most MaxListedColumns), the chosen one always among them.
  function listedColumns(names, chosen) {
    if (names.length <= MaxListedColumns) return names;
    const find = $('column-find').value.trim().toLowerCase();
    const listed = [];
    for (const name of names) {
      if (listed.length >= MaxListedColumns) break;
      if (find === '' || name.toLowerCase().includes(find)) listed.push(name);
    }
    if (names.includes(chosen) && !listed.includes(chosen)) listed.unshift(chosen);
    return listed;
  }

  function fillSelect(select, names, chosen) {
    select.replaceChildren(...listedColumns(names, chosen)
      .map((n) => new Option(n === '' ? '(unnamed)' : n, n)));
    // A second condition column and an SOA column may be none.
    if (['condition-column-2', 'soa-column', 'group-column', 'contrast-column'].includes(select.id))
      select.prepend(new Option('(none)', ''));
    // The subject may be each file's name (per-participant files that do not name it).
    if (select.id === 'subject-column') select.append(new Option("@file (the file's name)", '@file'));
    select.value = chosen;
  }

  function columnSelects() {
    const selects = [$('subject-column'), $('condition-column'), $('condition-column-2'),
                     $('rt-column'), $('soa-column'), $('group-column'), $('contrast-column')];
    for (const row of $('filters').tBodies[0].rows) selects.push(row.querySelectorAll('select')[1]);
    return selects;
  }

  function refillColumnLists() {
    for (const select of columnSelects()) fillSelect(select, input.header ?? [], select.value);
  }

  function preview(guess, { unitGuessed = false } = {}) {
    if (!input.table) return;
    if (!previewer) {
      previewer = newWorker();
      previewer.onmessage = (event) => {
        const answer = event.data;
        if (answer.type === 'preview' && answer.id === previewSeq) {
          showPreview(answer.result);
          previewAnswered();
        }
        if (answer.type === 'error') {
          $('table-counts').textContent = answer.message;
          previewAnswered();
        }
      };
    }
    let choices = tableChoices({ forPreview: true, unitGuessed });
    if (guess && $('subject-column').options.length === 0) {
      // The choices of the last import, else the dialog's own first choices: the columns
      // guessed from their names and the condition values X, Y and XY where the table has
      // them (only then the values in the order they appear).
      const r = remembered();
      choices = ['-table', r.subject ?? '', r.condition ?? '', r.rt ?? '',
                 '-conditions', r.x || 'X', r.y || 'Y', r.xy || 'XY',
                 ...($('skip-rows').value !== '' ? ['-skiprows', $('skip-rows').value] : [])];
      if (r.catchValue) $('catch-value').value = r.catchValue;
    }
    previewPending = true;
    previewer.postMessage({ type: 'preview', id: ++previewSeq, input: input.bytes,
                            files: input.files, name: inputName(), choices, guess });
  }

  function previewAnswered() {
    previewPending = false;
    if (analyzeWhenPreviewed && reading === 0) {
      analyzeWhenPreviewed = false;
      analyze();
    }
  }

  function showPreview(r) {
    const shown = input.files ? `${input.name} (${input.files.length} files; the first table, ${r.file.split('/').pop()})`
      : input.name;
    let source = `First rows of ${shown} (read as ${r.encoding}`;
    if (r.skippedLines > 0)
      source += `; ${r.skippedLines} line(s) before the ${r.named ? 'table' : 'header'} skipped`;
    if (r.named) source += '; no header row, its columns named';
    const shownColumns = Math.min(r.header.length, MaxPreviewColumns);
    if (shownColumns < r.header.length)
      source += `; its first ${shownColumns} of ${r.header.length} columns`;
    $('table-source').textContent = `${source}):`;
    const table = $('table-preview');
    table.replaceChildren();
    const head = table.createTHead().insertRow();
    head.appendChild(document.createElement('th')).textContent = 'row';
    for (const name of r.header.slice(0, shownColumns))
      head.appendChild(document.createElement('th')).textContent = name;
    const body = table.createTBody();
    for (const row of r.rows) {
      const tr = body.insertRow();
      tr.appendChild(document.createElement('th')).textContent = String(row.row);
      for (const cell of row.cells.slice(0, shownColumns)) tr.insertCell().textContent = cell;
    }
    input.header = r.header;
    const wide = r.header.length > MaxListedColumns;
    $('column-find-row').hidden = !wide;
    $('column-find-note').textContent = wide
      ? `${r.header.length} columns: the lists hold those that match (at most ${MaxListedColumns})`
      : '';
    fillSelect($('subject-column'), r.header, r.subject);
    // Condition columns joined by "+" fill both condition lists.
    const joined = !r.header.includes(r.condition) && r.condition.includes('+');
    const [first, second] = joined ? r.condition.split('+').map((n) => n.trim()) : [r.condition, ''];
    fillSelect($('condition-column'), r.header, first);
    fillSelect($('condition-column-2'), r.header, r.header.includes(second) ? second : '');
    fillSelect($('rt-column'), r.header, r.rt);
    [$('x-value').value, $('y-value').value, $('xy-value').value] = r.conditions;
    $('condition-values').replaceChildren(
      ...r.values.slice(0, MaxListedValues).map((v) => new Option(v, v)));
    $('unit').value = r.unit;
    for (const row of $('filters').tBodies[0].rows) {
      const column = row.querySelectorAll('select')[1];
      const chosen = column.value;
      fillSelect(column, r.header, r.header.includes(chosen) ? chosen : r.header[0] ?? '');
    }
    showSheetsAndSoas(r);
    const counts = $('table-counts');
    counts.textContent = r.counts;
    counts.className = r.importable ? '' : 'error';
    document.body.dataset.importable = String(r.importable);
    showCommandLine();
  }

  // A workbook's sheets; the SOA column's SOAs, one analysed, with the SOAs above set to it as
  // -soacolumn sets them (-soas 0 v for v of 0 or more, -soas |v| 0 below).
  function showSheetsAndSoas(r) {
    const sheet = $('sheet');
    const chosenSheet = sheet.value;
    sheet.replaceChildren(...r.sheets.map((n) => new Option(n, n)));
    if (r.sheets.includes(chosenSheet)) sheet.value = chosenSheet;
    sheet.disabled = r.sheets.length === 0;
    for (const id of ['group-column', 'contrast-column']) {
      const chosen = $(id).value;
      fillSelect($(id), r.header, r.header.includes(chosen) ? chosen : '');
    }
    const column = $('soa-column');
    fillSelect(column, r.header, r.header.includes(column.value) ? column.value : '');
    const soa = $('soa-value');
    const chosenSoa = soa.value;
    soa.replaceChildren(...r.soas.map((v) => new Option(v, v)));
    soa.disabled = column.value === '';
    // The SOAs above are the chosen SOA's while an SOA column is chosen.
    $('soax').disabled = $('soay').disabled = column.value !== '';
    if (column.value === '') return;
    if (r.soas.includes(chosenSoa)) {
      soa.value = chosenSoa;
    } else if (r.soas.length > 0) {
      soa.value = r.soas[0];
      preview(false);  // the counts of the SOA now chosen
    }
    if (soa.value !== '') {
      const v = Number(soa.value);
      $('soax').value = String(v < 0 ? -v : 0);
      $('soay').value = String(v < 0 ? 0 : v);
    }
  }

  function addFilter(keep = true, column = input.header?.[0] ?? '', value = '') {
    const tr = $('filters').tBodies[0].insertRow();
    const kind = document.createElement('select');
    kind.append(new Option('keep', 'keep'), new Option('drop', 'drop'));
    kind.value = keep ? 'keep' : 'drop';
    const col = document.createElement('select');
    fillSelect(col, input.header ?? [], column);
    const val = document.createElement('input');
    val.value = value;
    val.setAttribute('aria-label', 'Filter value');
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = 'Remove';
    remove.addEventListener('click', () => { tr.remove(); preview(false); });
    tr.insertCell().appendChild(kind);
    tr.insertCell().appendChild(col);
    tr.insertCell().appendChild(val);
    tr.insertCell().appendChild(remove);
    for (const control of [kind, col]) control.addEventListener('change', () => preview(false));
    val.addEventListener('input', () => preview(false));
  }

  function openTable(name, bytes, files = null) {
    newData();
    $('column-find').value = '';
    input.table = true;
    input.name = name;
    input.bytes = bytes;
    input.files = files;
    for (const id of ['subject-column', 'condition-column', 'condition-column-2', 'rt-column',
                      'sheet', 'soa-column', 'soa-value', 'group-column', 'contrast-column'])
      $(id).replaceChildren();
    $('groups').value = '';
    $('contrast-levels').value = '';
    $('filters').tBodies[0].replaceChildren();
    $('skip-rows').value = '';
    $('decimal').value = '';
    $('column-names').value = '';
    $('table-import').hidden = false;
    $('data').value = '';
    $('data').placeholder = `${name} is imported as a trial table (see the import).`;
    $('data').disabled = true;
    $('file-name').textContent = name;
    preview(true);
    showCommandLine();
  }

  function leaveTable() {
    input.table = false;
    input.bytes = null;
    input.files = null;
    input.name = 'data.txt';
    $('table-import').hidden = true;
    $('soax').disabled = $('soay').disabled = false;
    $('data').disabled = false;
    $('data').placeholder = 'Drop a data file or a trial table here, or type the data lines.';
    $('file-name').textContent = '';
    showCommandLine();
  }

  // ---------------------------------------------------------------- files in

  // True when the bytes are not text: a NUL byte, or more than one in ten control bytes
  // (other than tab, line ends and form feed) among the first 64 KB.
  function isBinary(bytes) {
    const head = bytes.subarray(0, 65536);
    let control = 0;
    for (const b of head) {
      if (b === 0) return true;
      if (b < 32 && b !== 9 && b !== 10 && b !== 13 && b !== 12) ++control;
    }
    return control * 10 > head.length;
  }

  // A pasted text is a trial table when its first line holds a tab, comma or semicolon and a
  // word that no number has (a header such as "participant,condition,rt").
  function looksLikeTable(text) {
    const first = text.slice(0, 4096).split(/\r\n|\r|\n/).find((l) => l.trim() !== '') ?? '';
    if (!/[\t,;]/.test(first)) return false;
    return first.split(/[\t,; ]+/).some((token) => /[^\d.,+\-eE\s]/.test(token));
  }

  function refuseBinary(name) {
    leaveTable();
    newData();
    $('data').value = '';
    showMessages(`${name} is not a text file (it holds binary bytes): open a data file of ` +
                 'lines of numbers, or a trial table saved as CSV.', true);
  }

  function openBytes(name, bytes) {
    // Tables by their names; a workbook is binary, and the program names what else is.
    if (/\.(csv|tsv|xlsx|json|log)$/i.test(name)) {
      openTable(name, bytes);
      return;
    }
    if (isBinary(bytes)) {
      refuseBinary(name);
      return;
    }
    leaveTable();
    newData();
    // The program reads the file's bytes; the box shows them as text.
    input.name = name;
    input.bytes = bytes;
    const shown = bytes.length > MaxBoxText ? bytes.subarray(0, MaxBoxText) : bytes;
    $('data').value = new TextDecoder().decode(shown);
    $('data').readOnly = bytes.length > MaxBoxText;
    $('file-name').textContent = bytes.length > MaxBoxText
      ? `${name} (${(bytes.length / 1048576).toFixed(1)} MB; the box shows its beginning)`
      : name;
    showCommandLine();
  }

  // Files being read: an Analyze pressed meanwhile waits for them (and for a table's preview).
  let reading = 0;

  async function whileReading(read) {
    ++reading;
    try {
      await read();
    } finally {
      --reading;
      if (reading === 0 && !previewPending && analyzeWhenPreviewed) {
        analyzeWhenPreviewed = false;
        analyze();
      }
    }
  }

  function openFile(file) {
    if (!file) return Promise.resolve();
    return whileReading(async () => openBytes(file.name, new Uint8Array(await file.arrayBuffer())));
  }

  // Several files as one trial table: a folder (its name and its files' paths in it, as
  // the program reads a folder), or files opened or dropped together (as the folder
  // "files").
  function openFiles(list, folder = 'files') {
    const files = [...list];
    if (files.length === 1 && !files[0].webkitRelativePath) return openFile(files[0]);
    return whileReading(async () => {
      const read = [];
      for (const file of files) {
        const path = file.webkitRelativePath || `${folder}/${file.name}`;
        // Only the folder's own files, not those of folders in it.
        if (path.split('/').length !== 2) continue;
        read.push({ name: path, bytes: new Uint8Array(await file.arrayBuffer()) });
      }
      const name = read.length ? read[0].name.split('/')[0] : folder;
      openTable(name, null, read);
      $('file-name').textContent = `${name} (${read.length} files)`;
    });
  }

  // A folder dropped: its files, through the entries of the drop.
  async function droppedFolder(entry) {
    const entries = await new Promise((resolve, reject) => entry.createReader().readEntries(resolve, reject));
    const files = await Promise.all(entries.filter((e) => e.isFile)
      .map((e) => new Promise((resolve, reject) => e.file(resolve, reject))));
    return openFiles(files.map((f) => Object.defineProperty(f, 'webkitRelativePath',
      { value: `${entry.name}/${f.name}` })), entry.name);
  }

  async function example(file, run) {
    await whileReading(async () => {
      const response = await fetch(file);
      openBytes(file, new Uint8Array(await response.arrayBuffer()));
      if (file === 'study.txt') $('file-name').textContent = 'study.txt (example: 20 subjects)';
    });
    if (run) analyze();
  }

  // ---------------------------------------------------------------- wiring

  for (let n = 0; n <= 20; ++n) $('skip-rows').appendChild(new Option(String(n), String(n)));
  $('skip-rows').insertBefore(new Option('guess', ''), $('skip-rows').firstChild);
  $('skip-rows').value = '';

  $('analyze').addEventListener('click', analyze);
  $('cancel').addEventListener('click', cancel);
  $('plan').addEventListener('click', plan);
  $('plan-cancel').addEventListener('click', cancel);
  $('example').addEventListener('click', () => example('study.txt', false));
  $('example-table').addEventListener('click', () => example('psychopy.csv', false));
  $('file').addEventListener('change', () => openFiles($('file').files));
  $('folder').addEventListener('change', () => openFiles($('folder').files));
  // A pasted table opens the import, and a pasted text too large for the box is analysed as
  // a file's bytes, as an opened file is: the box never holds megabytes of text.
  $('data').addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain');
    if (!text) return;
    if (looksLikeTable(text)) {
      event.preventDefault();
      const tabs = (text.slice(0, 4096).match(/\t/g) ?? []).length;
      openTable(tabs > 0 ? 'pasted.tsv' : 'pasted.csv', encoder.encode(text));
    } else if (text.length > MaxBoxText) {
      event.preventDefault();
      openBytes('pasted.txt', encoder.encode(text));
    }
  });
  $('data').addEventListener('input', () => {
    // Typing replaces an opened file's bytes by the box's text.
    input.bytes = null;
    if (input.name !== 'data.txt') {
      input.name = 'data.txt';
      $('file-name').textContent = '';
    }
  });
  const drop = $('data-section');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    const entry = e.dataTransfer.items?.[0]?.webkitGetAsEntry?.();
    if (entry && entry.isDirectory) droppedFolder(entry);
    else openFiles(e.dataTransfer.files);
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => e.preventDefault());

  $('column-find').addEventListener('input', refillColumnLists);
  $('subject-column').addEventListener('change', () => preview(false));
  for (const id of ['condition-column', 'condition-column-2']) {
    $(id).addEventListener('change', () => {
      // Other values: X, Y and XY become the column's first three again.
      $('x-value').value = $('y-value').value = $('xy-value').value = '';
      preview(false);
    });
  }
  $('rt-column').addEventListener('change', () => preview(false, { unitGuessed: true }));
  $('skip-rows').addEventListener('change', () => preview(true));
  $('sheet').addEventListener('change', () => preview(true));
  $('column-names').addEventListener('change', () => preview(true));
  for (const id of ['soa-column', 'soa-value', 'group-column', 'contrast-column'])
    $(id).addEventListener('change', () => { preview(false); showCommandLine(); });
  for (const id of ['groups', 'contrast-levels'])
    $(id).addEventListener('change', () => { preview(false); showCommandLine(); });
  for (const id of ['x-value', 'y-value', 'xy-value', 'catch-value', 'range-min', 'range-max'])
    $(id).addEventListener('input', () => preview(false));
  for (const id of ['unit', 'decimal', 'range-given'])
    $(id).addEventListener('change', () => preview(false));
  $('add-filter').addEventListener('click', () => { addFilter(); preview(false); });
  $('leave-table').addEventListener('click', () => { leaveTable(); newData(); });

  $('figure-kind').addEventListener('change', requestFigure);
  $('figure-subject').addEventListener('change', requestFigure);
  $('save-svg').addEventListener('click', () => {
    const text = svgText();
    if (text) download(figureName('svg'), new Blob([text], { type: 'image/svg+xml' }));
  });
  $('save-png').addEventListener('click', savePng);
  for (const control of document.querySelectorAll('#settings input, #settings select'))
    control.addEventListener('change', showCommandLine);

  showCommandLine();
  ensureWorker();
  document.body.dataset.state = 'ready';
  // "?example" in the address loads and analyses the bundled study.
  if (new URLSearchParams(location.search).has('example')) example('study.txt', true);
})();
