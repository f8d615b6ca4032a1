#!/usr/bin/env python3
"""Every link and resource of the built guide that stays inside it names a file that is there,
and its #fragment an id of that file; nothing is loaded from another address (links out are
allowed, loads are not).   Usage: docs_links_check.py SITE_DIR"""
import html.parser
import os
import sys
import urllib.parse

site = os.path.abspath(sys.argv[1])


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.links, self.loads = set(), [], []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for key in ("id", "name"):
            if a.get(key):
                self.ids.add(a[key])
        if tag == "a" and a.get("href"):
            self.links.append(a["href"])
        for key in ("src",):
            if a.get(key):
                self.loads.append(a[key])
        if tag == "link" and a.get("href"):
            self.loads.append(a["href"])


pages = {}
for folder, _, files in os.walk(site):
    for name in files:
        if name.endswith(".html"):
            path = os.path.join(folder, name)
            page = Page()
            page.feed(open(path, encoding="utf-8", errors="replace").read())
            pages[path] = page

failures = []
for path, page in pages.items():
    for url in page.loads:
        if urllib.parse.urlparse(url).scheme in ("http", "https") or url.startswith("//"):
            failures.append(f"{os.path.relpath(path, site)} loads {url}")
    for url in page.links + page.loads:
        parts = urllib.parse.urlparse(url)
        if parts.scheme or url.startswith("//"):
            continue
        target = path if not parts.path else os.path.normpath(
            os.path.join(os.path.dirname(path), urllib.parse.unquote(parts.path)))
        if not os.path.exists(target):
            failures.append(f"{os.path.relpath(path, site)}: {url} is not in the site")
        elif parts.fragment and target in pages and parts.fragment not in pages[target].ids:
            failures.append(f"{os.path.relpath(path, site)}: {url} has no such anchor")
for f in sorted(set(failures)):
    print("FAIL", f)
print(f"{len(pages)} pages checked, {len(set(failures))} problems")
sys.exit(1 if failures else 0)
