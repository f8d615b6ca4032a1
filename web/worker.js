// The program compiled to WebAssembly, off the page's thread: the page stays responsive while
// an analysis runs, and cancels a long one by ending this worker. Requests and answers:
//   {type: 'load'}                      -> 'options' (the option table; the program is compiled
//                                           ahead of a run)
//   {type: 'run', params, input}        -> 'progress'* then 'done' (exit code, messages, files)
//   {type: 'figure', kind, subject}     -> 'figure' (the last run's figure model, or null)
//   {type: 'preview', input, name, choices, guess} -> 'preview' (what the import would do)
// Texts cross into the module through memory taken with malloc and given back in `finally`.
importScripts('quellon.js');

let modulePromise = null;
let lastRun = 0;  // the handle of the last run, kept for its figures
let lastProgress = 0;

function load() {
  modulePromise = modulePromise || QuellonModule({
    onProgress(done, total) {
      // At most about twenty updates a second.
      const now = performance.now();
      if (done < total && now - lastProgress < 50) return;
      lastProgress = now;
      self.postMessage({ type: 'progress', done, total });
    },
  });
  return modulePromise;
}

function withText(module, text, use) {
  const size = module.lengthBytesUTF8(text) + 1;
  const at = module._malloc(size);
  try {
    module.stringToUTF8(text, at, size);
    return use(at);
  } finally {
    module._free(at);
  }
}

function withBytes(module, bytes, use) {
  const at = module._malloc(Math.max(bytes.length, 1));
  try {
    module.HEAPU8.set(bytes, at);
    return use(at, bytes.length);
  } finally {
    module._free(at);
  }
}

function fileOf(module, handle, name) {
  return withText(module, name, (n) => {
    const size = module._quellon_file_size(handle, n);
    if (size < 0) return null;
    const at = module._quellon_file(handle, n);
    return module.HEAPU8.slice(at, at + size);
  });
}

// Several files for the program, by their paths: a set freed by the caller.
function fileSet(module, files) {
  const set = module._quellon_files_new();
  for (const file of files) {
    withText(module, file.name, (n) =>
      withBytes(module, file.bytes, (data, length) => module._quellon_files_add(set, n, data, length)));
  }
  return set;
}

function run(module, { params, input, files: inputs, outputs }) {
  if (lastRun) module._quellon_free(lastRun);
  lastRun = 0;
  const started = performance.now();
  let handle;
  if (inputs) {
    const set = fileSet(module, inputs);
    try {
      handle = withText(module, params.join('\n'), (p) => module._quellon_run_files(p, set));
    } finally {
      module._quellon_files_free(set);
    }
  } else {
    handle = withText(module, params.join('\n'), (p) =>
      withBytes(module, input, (data, length) => module._quellon_run(p, data, length)));
  }
  lastRun = handle;
  const files = {};
  for (const name of outputs) {
    const bytes = fileOf(module, handle, name);
    if (bytes) files[name] = bytes;
  }
  return {
    type: 'done',
    exitCode: module._quellon_exit_code(handle),
    messages: module.UTF8ToString(module._quellon_messages(handle)),
    files,
    subjects: JSON.parse(module.UTF8ToString(module._quellon_subjects(handle))),
    milliseconds: performance.now() - started,
  };
}

function figure(module, { kind, subject }) {
  if (!lastRun) return { type: 'figure', kind, subject, model: null };
  const json = withText(module, kind, (k) =>
    module.UTF8ToString(module._quellon_figure(lastRun, k, subject)));
  return { type: 'figure', kind, subject, model: JSON.parse(json) };
}

function preview(module, { input, files, name, choices, guess }) {
  const text = (at) => {
    try {
      return module.UTF8ToString(at);
    } finally {
      module._free(at);
    }
  };
  let json;
  if (files) {
    const set = fileSet(module, files);
    try {
      json = withText(module, name, (n) => withText(module, choices.join('\n'), (c) =>
        text(module._quellon_table_preview_files(set, n, c, guess ? 1 : 0))));
    } finally {
      module._quellon_files_free(set);
    }
  } else {
    json = withText(module, name, (n) => withText(module, choices.join('\n'), (c) =>
      withBytes(module, input, (data, length) =>
        text(module._quellon_table_preview(data, length, n, c, guess ? 1 : 0)))));
  }
  const result = JSON.parse(json);
  if (result.error) return { type: 'error', request: 'preview', message: result.error };
  return { type: 'preview', result };
}

self.onmessage = async (event) => {
  const request = event.data;
  try {
    const module = await load();
    if (request.type === 'load') {
      const at = module._quellon_options();
      try {
        self.postMessage({ type: 'options', options: JSON.parse(module.UTF8ToString(at)) });
      } finally {
        module._free(at);
      }
      return;
    }
    if (request.type === 'run') {
      const answer = run(module, request);
      self.postMessage(answer, Object.values(answer.files).map((b) => b.buffer));
    } else if (request.type === 'figure') {
      self.postMessage(figure(module, request));
    } else if (request.type === 'preview') {
      self.postMessage({ ...preview(module, request), id: request.id });
    }
  } catch (error) {
    self.postMessage({ type: 'error', request: request.type, message: String(error && error.message || error) });
  }
};
