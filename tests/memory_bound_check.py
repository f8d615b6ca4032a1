#!/usr/bin/env python3
"""Pathological inputs, each of some MB, run through the batch program: its peak memory (the
largest resident size) must stay within twice the input plus 50 MB, and the run must end
with its message (never an allocation failure).
Usage: memory_bound_check.py PROGRAM"""
import os
import subprocess
import sys
import tempfile

program = os.path.abspath(sys.argv[1])
MB = 1 << 20

CASES = [
    # name, file, its text, extra parameters, exit code, start of the message
    ("one line of commas", "t.csv", "s,c,rt\n" + "," * (24 * MB) + "\n",
     ["-table", "s", "c", "rt"], 2, 'The table "t.csv" has no trials.'),
    ("rows of empty cells", "t.csv", "s,c,rt\n" + ",,,,,,,,,,,,,,,\n" * (3 * MB // 2),
     ["-table", "s", "c", "rt"], 2, 'The table "t.csv" has no trials.'),
    ("quoted empty cells", "t.csv", "s,c,rt\n" + '"",' * (8 * MB) + "\n",
     ["-table", "s", "c", "rt"], 2, 'The table "t.csv" has no trials.'),
    ("a header of many columns", "t.csv", ",".join("c%d" % i for i in range(400000)) + "\n",
     ["-table", "c1", "c2", "c3"], 2, 'The header of "t.csv" has more than 100000 columns.'),
    ("a subject per row", "t.csv", "s,c,rt\n" + "".join("%d,X,1\n" % i for i in range(3 * MB)),
     ["-table", "s", "c", "rt"], 2, "Row 502 begins subject 501"),
    ("tiny RTs, seconds read as ms", "t.csv", "s,c,rt\n" + "a,X,1e-300\na,Y,1\na,XY,2\n" * MB,
     ["-table", "s", "c", "rt", "-skipwarnings"], 0, "The RTs look like seconds (median 1.000)"),
    ("short lines of data", "d.txt", "1\n" * (16 * MB), [], 1,
     "Sorry, this version can only handle a maximum of 500 subjects."),
]

failures = 0
for name, file_name, text, params, code, message in CASES:
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, file_name)
        with open(path, "w", newline="") as f:
            f.write(text)
        size = os.path.getsize(path)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # A fresh interpreter per case, so the peak is this run's alone.
        measure = ("import resource, subprocess, sys\n"
                   "r = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL,"
                   " stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)\n"
                   "sys.stdout.write('%d %d\\n' % (r.returncode, "
                   "resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))\n"
                   "sys.stdout.write(r.stderr.decode('utf-8', 'replace'))\n")
        run = subprocess.run([sys.executable, "-c", measure, program, file_name, "r.txt"] + params,
                             cwd=work, env=env, capture_output=True, text=True)
        first, _, stderr = run.stdout.partition("\n")
        exit_code, peak_kb = map(int, first.split())
        limit_kb = (2 * size + 50 * MB) // 1024
        problems = []
        if exit_code != code:
            problems.append("exit code %d, expected %d" % (exit_code, code))
        if message not in stderr:
            problems.append("standard error lacks %r: %r" % (message, stderr[:300]))
        if peak_kb > limit_kb:
            problems.append("peak %d KB above %d KB" % (peak_kb, limit_kb))
        print("%-30s %6d KB input, peak %7d KB (limit %7d KB)  %s"
              % (name, size // 1024, peak_kb, limit_kb, "ok" if not problems else
                 "FAILED: " + "; ".join(problems)))
        failures += bool(problems)
print("%d passed, %d failed" % (len(CASES) - failures, failures))
sys.exit(1 if failures else 0)
