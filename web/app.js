// The page: data in (typed, pasted, opened or dropped), the settings, the analysis in a worker,
// the report as the batch run writes it, its messages, and downloads. Nothing leaves the page.
(() => {
  const $ = (id) => document.getElementById(id);
  let worker = null;
  let downloads = [];

  function settings() {
    const number = (id) => Number($(id).value);
    return {
      pcts: Math.trunc(number('pcts')), soax: number('soax'), soay: number('soay'),
      skipwarnings: $('skipwarnings').checked, grice: $('grice').checked,
      capacity: $('capacity').checked, anddesign: $('anddesign').checked,
      vertical: $('vertical').checked, permutations: Math.trunc(number('permutations')),
      seed: Math.trunc(number('seed')),
    };
  }

  function showMessages(text, error) {
    const box = $('messages');
    box.replaceChildren();
    for (const line of text.split('\n').filter((l) => l !== '')) {
      const p = document.createElement('p');
      p.textContent = line;
      if (error) p.className = 'error';
      box.appendChild(p);
    }
  }

  function offer(id, text, type) {
    const link = $(id);
    const url = URL.createObjectURL(new Blob([text], { type }));
    downloads.push(url);
    link.href = url;
    link.hidden = false;
  }

  function busy(on) {
    $('analyze').disabled = on;
    $('cancel').disabled = !on;
    $('busy').hidden = !on;
  }

  function analyze() {
    for (const url of downloads) URL.revokeObjectURL(url);
    downloads = [];
    $('download-report').hidden = $('download-csv').hidden = $('download-svg').hidden = true;
    $('report').textContent = '';
    $('figure').replaceChildren();
    showMessages('', false);
    if (worker) worker.terminate();
    worker = new Worker('worker.js');
    busy(true);
    const started = performance.now();
    worker.onmessage = (event) => {
      const result = event.data;
      busy(false);
      worker.terminate();
      worker = null;
      $('report').textContent = result.report;
      showMessages(result.messages, result.status !== 0);
      if (result.status === 0 && result.report !== '') {
        offer('download-report', result.report, 'text/plain');
        offer('download-csv', result.csv, 'text/csv');
        if (result.figure) {
          const svg = QuellonFigure.draw(result.figure);
          $('figure').appendChild(svg);
          offer('download-svg', new XMLSerializer().serializeToString(svg), 'image/svg+xml');
        }
      } else if (result.status === 1) {
        showMessages(result.messages + 'The analysis stopped: fatal data error.', true);
      }
      document.body.dataset.analysedMs = String(Math.round(performance.now() - started));
      document.body.dataset.state = 'done';
    };
    worker.onerror = (event) => {
      busy(false);
      showMessages(String(event.message), true);
    };
    worker.postMessage({ data: $('data').value, settings: settings() });
  }

  function cancel() {
    if (!worker) return;
    worker.terminate();
    worker = null;
    busy(false);
    showMessages('The analysis was cancelled; there is no report.', true);
  }

  function load(file) {
    if (!file) return;
    $('file-name').textContent = file.name;
    file.text().then((text) => { $('data').value = text; });
  }

  // The bundled example (20 subjects); "?example" in the address loads and analyses it.
  async function example(run) {
    const response = await fetch('study.txt');
    $('data').value = await response.text();
    $('file-name').textContent = 'study.txt (example)';
    if (run) analyze();
  }

  $('analyze').addEventListener('click', analyze);
  $('example').addEventListener('click', () => example(false));
  $('cancel').addEventListener('click', cancel);
  $('file').addEventListener('change', () => load($('file').files[0]));
  const drop = $('drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    load(e.dataTransfer.files[0]);
  });
  document.body.dataset.state = 'ready';
  if (new URLSearchParams(location.search).has('example')) example(true);
})();
