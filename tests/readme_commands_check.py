#!/usr/bin/env python3
"""Runs every `build/quellon` command of the shell examples of the README and of the user guide
(docs/), read from the pages themselves, as a reader would type it from the source folder:
each must exit 0 and leave a results file that is not empty.
   Usage: readme_commands_check.py PROGRAM SOURCE_DIR"""
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile

program, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
pages = [os.path.join(source, "README.md")] + sorted(
    glob.glob(os.path.join(source, "docs", "**", "*.md"), recursive=True))
readme = "\n".join(open(page, encoding="utf-8").read() for page in pages
                   if "_generated" not in page)

commands = []
for block in re.findall(r"```sh\n(.*?)```", readme, re.S):
    for line in block.replace("\\\n", " ").splitlines():
        line = line.split("#", 1)[0].strip() if line.lstrip().startswith("#") else line.strip()
        words = shlex.split(line, comments=True) if line else []
        # Syntax lines name their parameters in capitals (DATAFILE RESULTSFILE).
        if len(words) >= 3 and words[0] == "build/quellon" and not words[1].isupper():
            commands.append(line)
if not commands:
    sys.exit("no build/quellon command found in the README and the guide")

env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
env["LC_ALL"] = "C.UTF-8"
failures = 0
for command in commands:
    with tempfile.TemporaryDirectory() as work:
        # The reader's source folder: the examples, and the program at build/quellon.
        os.symlink(os.path.join(source, "examples"), os.path.join(work, "examples"))
        os.symlink(os.path.dirname(program), os.path.join(work, "build"))
        run = subprocess.run(["bash", "-c", command], cwd=work, env=env, capture_output=True,
                             text=True, stdin=subprocess.DEVNULL)
        results = os.path.join(work, shlex.split(command)[2])
        size = os.path.getsize(results) if os.path.exists(results) else 0
        if "-soacolumn" in shlex.split(command):
            # One results file per SOA, named "-soa<SOA>" before the extension.
            stem, ext = os.path.splitext(results)
            per_soa = glob.glob(glob.escape(stem) + "-soa*" + ext)
            size = min((os.path.getsize(f) for f in per_soa), default=0)
        ok = run.returncode == 0 and size > 0
        print("%s  %s" % ("ok    " if ok else "FAILED", command))
        if not ok:
            print("   exit code %d, results file of %d bytes; standard error:\n%s"
                  % (run.returncode, size, run.stderr))
            failures += 1
print("%d passed, %d failed" % (len(commands) - failures, failures))
sys.exit(1 if failures else 0)
