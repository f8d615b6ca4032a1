#!/usr/bin/env python3
"""The command-line options are documented alike in three places: the usage that --help
prints (made from the program's option table), the README's option table and the manual page's
OPTIONS section. Their option names must be the same sets, and every option the page passes to
the batch run (web/app.js, its keep and drop filters included) must be one of them.
   Usage: option_docs_check.py PROGRAM README MANPAGE [PAGE_SCRIPT]"""
import os
import re
import subprocess
import sys

program, readme, manpage = sys.argv[1:4]
page_script = sys.argv[4] if len(sys.argv) > 4 else None
OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z]*)\b")

env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
usage = subprocess.run([program, "--help"], capture_output=True, text=True, env=env).stdout
from_help = set()
for line in usage.splitlines():
    # The option column: the text before the description's wide gap.
    head = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0]
    if head.startswith("-") or head.startswith("quellon -"):
        from_help |= set(OPTION.findall(head))

from_readme = set()
for line in open(readme, encoding="utf-8"):
    if line.startswith("| `-"):
        from_readme |= set(OPTION.findall(line.split("|")[1].replace("`", " ")))

from_man = set()
lines = open(manpage, encoding="utf-8").read().split("\n")
in_options = False
for i, line in enumerate(lines):
    if line.startswith(".SH"):
        in_options = line.strip() == ".SH OPTIONS"
    elif in_options and i > 0 and lines[i - 1].startswith(".TP"):
        from_man |= set(OPTION.findall(line.replace("\\-", "-").replace("\\fR", " ").replace("\\fI", " ").replace("\\fB", " ")))

ok = True
for name, found in (("--help", from_help), ("README", from_readme), ("manual page", from_man)):
    if found != from_help:
        ok = False
        print("%s differs from --help: only in %s: %s; missing: %s" % (
            name, name, sorted(found - from_help), sorted(from_help - found)))
if page_script:
    page = open(page_script, encoding="utf-8").read()
    from_page = set(re.findall(r"'(-[a-z]+)'", page))
    # The filter rows pass `-${kind.value}` with the kinds keep and drop.
    if "`-${kind.value}`" in page:
        from_page |= {"-" + kind for kind in re.findall(r"new Option\('(keep|drop)'", page)}
    unknown = from_page - from_help
    if unknown:
        ok = False
        print("the page passes options that --help does not list:", sorted(unknown))
    print("the page's options:", " ".join(sorted(from_page)))
print("options:", " ".join(sorted(from_help)))
if len(from_help) < 20:
    ok = False
    print("too few options found in --help")
sys.exit(0 if ok else 1)
