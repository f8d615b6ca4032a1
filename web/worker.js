// Runs one analysis off the page's thread, so the page stays responsive; the page cancels a
// long run by ending this worker.
importScripts('quellon.js');
let modulePromise = null;
self.onmessage = async (event) => {
  modulePromise = modulePromise || QuellonModule();
  const module = await modulePromise;
  const { data, settings } = event.data;
  const bytes = module.lengthBytesUTF8(data) + 1;
  const text = module._malloc(bytes);
  try {
    module.stringToUTF8(data, text, bytes);
    const flags = (settings.skipwarnings ? 1 : 0) | (settings.grice ? 2 : 0) |
                  (settings.capacity ? 4 : 0) | (settings.anddesign ? 8 : 0) |
                  (settings.vertical ? 16 : 0);
    const handle = module._quellon_analyze(text, settings.pcts, settings.soax, settings.soay,
                                           flags, settings.permutations, settings.seed);
    try {
      self.postMessage({
        status: module._quellon_status(handle),
        report: module.UTF8ToString(module._quellon_report(handle)),
        messages: module.UTF8ToString(module._quellon_messages(handle)),
        csv: module.UTF8ToString(module._quellon_csv(handle)),
        figure: JSON.parse(module.UTF8ToString(module._quellon_figure(handle, 0))),
      });
    } finally {
      module._quellon_free(handle);
    }
  } finally {
    module._free(text);
  }
};
