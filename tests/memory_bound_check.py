#!/usr/bin/env python3
"""Pathological inputs, each of some MB, run through the batch program: its peak memory (the
largest resident size) must stay within twice the input plus 50 MB, and the run must end
with its message (never an allocation failure).
Usage: memory_bound_check.py PROGRAM"""
import io
import json
import os
import subprocess
import sys
import tempfile
import zipfile

program = os.path.abspath(sys.argv[1])
MB = 1 << 20


def workbook(sheet_chunks, strings_chunks=()):
    """An .xlsx of one sheet whose XML is the chunks joined (written as a stream, so a sheet
    of hundreds of MB packs into a small file), with shared strings when given."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("xl/workbook.xml", '<workbook xmlns:r="r"><sheets>'
                   '<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" '
                   'Target="worksheets/sheet1.xml"/></Relationships>')
        for name, chunks in (("xl/worksheets/sheet1.xml", sheet_chunks),
                             ("xl/sharedStrings.xml", strings_chunks)):
            if not chunks:
                continue
            with z.open(name, "w", force_zip64=True) as part:
                for chunk in chunks:
                    part.write(chunk.encode())
    return out.getvalue()


HEADER = ('<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>s</t></is></c>'
          '<c r="B1" t="inlineStr"><is><t>c</t></is></c><c r="C1" t="inlineStr"><is><t>rt</t>'
          '</is></c></row>')


def rows_of(text, count):
    for _ in range(count):
        yield text


def far_cells(rows):
    # Each row's one cell in column XFD, the last there is.
    yield HEADER
    for r in range(2, rows + 2):
        yield '<row r="%d"><c r="XFD%d"><v>1</v></c></row>' % (r, r)
    yield "</sheetData></worksheet>"


def trials_json(rows):
    # jsPsych's rows, with the keys its plugins write.
    return json.dumps([{"rt": 300 + i % 500, "stimulus": "<p>+</p>", "response": "f",
                        "trial_type": "html-keyboard-response", "trial_index": i,
                        "time_elapsed": 1000 * i, "internal_node_id": "0.0-%d.0" % i,
                        "subject": "p%d" % (i % 40), "condition": ("X", "Y", "XY")[i % 3]}
                       for i in range(rows)])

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
    # Workbooks: a sheet that unpacks to 400 MB, cells in the last column, shared strings that
    # unpack to 240 MB, one cell of 300 MB.
    ("workbook: a sheet of 400 MB", "t.xlsx",
     workbook([HEADER] + list(rows_of('<row><c><v>1</v></c></row>' * 1000, 16000))
              + ["</sheetData></worksheet>"]),
     ["-table", "s", "c", "rt"], 2, "looks like a decompression bomb"),
    ("workbook: cells in column XFD", "t.xlsx", workbook(list(far_cells(60000))),
     ["-table", "s", "c", "rt"], 2, 'The table "t.xlsx" has no trials.'),
    ("workbook: shared strings bomb", "t.xlsx",
     workbook([HEADER + "</sheetData></worksheet>"],
              ["<sst>"] + list(rows_of("<si><t>x</t></si>" * 1000, 15000)) + ["</sst>"]),
     ["-table", "s", "c", "rt"], 2, "looks like a decompression bomb"),
    ("workbook: one huge cell", "t.xlsx",
     workbook([HEADER, '<row r="2"><c r="A2" t="inlineStr"><is><t>']
              + list(rows_of("y" * MB, 300)) + ["</t></is></c></row></sheetData></worksheet>"]),
     ["-table", "s", "c", "rt"], 2, "looks like a decompression bomb"),
    # JSON: a new key in every row, one object of 400 000 keys, 80 000 levels in a cell, and
    # 24 MB of jsPsych's rows.
    ("JSON: a new key per row", "t.json",
     "[" + ",".join('{"s":"a","c":"X","rt":1,"k%d":1}' % i for i in range(30000)) + "]",
     ["-table", "s", "c", "rt"], 2, 'Subject 1 ("a") has no trials in condition Y'),
    ("JSON: 400000 keys in one object", "t.json",
     "[{" + ",".join('"k%d":1' % i for i in range(400000)) + "}]",
     ["-table", "s", "c", "rt"], 2, "has more than 100000 different keys"),
    ("JSON: 80000 levels in a cell", "t.json",
     '[{"s":"a","c":"X","rt":1,"r":' + "[" * 80000 + "]" * 80000 + "}]",
     ["-table", "s", "c", "rt"], 2, "nests arrays or objects more than 100 deep in row 2"),
    ("JSON: 24 MB of jsPsych rows", "t.json", trials_json(110000),
     ["-table", "subject", "condition", "rt"], 0, ""),
]

failures = 0
for name, file_name, text, params, code, message in CASES:
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, file_name)
        with open(path, "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode())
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
