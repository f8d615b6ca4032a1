#!/usr/bin/env python3
"""The page in a real browser (headless Chromium through its DevTools protocol): it serves
web/dist on 127.0.0.1, opens the example study, and checks that the report equals the batch
run's bytes, that bad data shows the batch run's message, and that no request leaves the page's
origin; it prints how long the analysis took after the page loaded.
    web_page_test.py PROGRAM SOURCE_DIR DIST_DIR          (exit 77: a tool is missing)"""
import base64
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

program, source, dist = sys.argv[1:4]
try:
    import websocket
except ImportError:
    print("SKIP: python3-websocket is not installed")
    sys.exit(77)
if not shutil.which("chromium") or not os.path.exists(os.path.join(dist, "quellon.wasm")):
    print("SKIP: chromium or the built page is missing")
    sys.exit(77)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=dist, **k)

    def log_message(self, *a):
        pass


server = socketserver.TCPServer(("127.0.0.1", 0), Quiet)
origin = f"http://127.0.0.1:{server.server_address[1]}"
threading.Thread(target=server.serve_forever, daemon=True).start()
profile = tempfile.mkdtemp()
chrome = subprocess.Popen(["chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
                           "--remote-debugging-port=0", f"--user-data-dir={profile}",
                           "about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True)
failures = []
try:
    port = None
    for line in chrome.stderr:
        if "DevTools listening on ws://" in line:
            port = line.split("ws://127.0.0.1:")[1].split("/")[0]
            break
    pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json"))
    ws = websocket.create_connection([p for p in pages if p["type"] == "page"][0]["webSocketDebuggerUrl"])
    counter = [0]
    requests = []

    def call(method, **params):
        counter[0] += 1
        ws.send(json.dumps({"id": counter[0], "method": method, "params": params}))
        while True:
            message = json.loads(ws.recv())
            if message.get("method") == "Network.requestWillBeSent":
                requests.append(message["params"]["request"]["url"])
            if message.get("id") == counter[0]:
                return message.get("result", message)

    def evaluate(expression):
        return call("Runtime.evaluate", expression=expression, awaitPromise=True)["result"].get("value")

    def wait_done():
        for _ in range(300):
            if evaluate("document.body && document.body.dataset.state") == "done":
                return True
            time.sleep(0.1)
        return False

    call("Network.enable")
    call("Page.enable")
    call("Page.navigate", url=f"{origin}/index.html?example")
    if not wait_done():
        failures.append("the example was not analysed within 30 s")
    report = evaluate("document.getElementById('report').textContent")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    out = os.path.join(profile, "batch.txt")
    subprocess.run([program, os.path.join(source, "examples", "study.txt"), out], env=env,
                   capture_output=True)
    if report != open(out, encoding="utf-8", newline="").read():
        failures.append("the page's report differs from the batch run's bytes")
    print(f"example analysed {evaluate('document.body.dataset.analysedMs')} ms after Analyze")
    # The figure: an SVG with the four curves through the ten points, and stars.
    curves = evaluate("[...document.querySelectorAll('#figure svg polyline.curve')]"
                      ".map(c => c.getAttribute('class') + ':' + c.getAttribute('points').split(' ').length).join(',')")
    if curves != "curve X:10,curve Y:10,curve XY:10,curve Bound:10":
        failures.append(f"the figure's curves: {curves!r}")
    if not evaluate("document.querySelectorAll('#figure svg text.star').length"):
        failures.append("the figure has no stars")

    # Bad data: the batch run's message, no report.
    evaluate("document.getElementById('data').value = '250 25x 300\\n260\\n240\\n';"
             "document.body.dataset.state = ''; document.getElementById('analyze').click()")
    wait_done()
    messages = evaluate("document.getElementById('messages').innerText")
    if 'Illegal number "25x" encountered in line 1 of data.' not in messages:
        failures.append(f"bad data: {messages!r}")
    if evaluate("document.getElementById('report').textContent") != "":
        failures.append("bad data left a report")

    outside = [u for u in requests if not (u.startswith(origin) or u.startswith("blob:") or u.startswith("data:"))]
    if outside:
        failures.append(f"requests outside the page's origin: {outside}")
    shots = os.environ.get("QUELLON_SCREENSHOTS")
    if shots:
        image = call("Page.captureScreenshot", format="png")
        open(os.path.join(shots, "page.png"), "wb").write(base64.b64decode(image["data"]))
finally:
    chrome.terminate()
    server.shutdown()
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
