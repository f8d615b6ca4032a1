#!/usr/bin/env python3
"""Each trial-table fixture is analysed twice: by the program from the table (-table), and
from a three-line data file that this script makes from the same trials by its own route
(Python's csv module, decimal arithmetic). The two reports must be equal byte for byte, and
the program's import summary must hold the counts this script finds.
The fixtures of tests/tables and the example tables of examples/ are checked alike.
Usage: trial_table_check.py PROGRAM SOURCE_DIR"""
import csv
import io
import os
import re
import subprocess
import sys
import tempfile
from decimal import Decimal

program, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

CASES = [
    ("tests/tables/psychopy.csv", ["participant", "condition", "key_resp.rt"], ["A", "V", "AV"],
     [("key_resp.corr", "1")], [], None, "s"),
    ("tests/tables/jspsych.csv", ["subject", "condition", "rt"], ["X", "Y", "XY"],
     [("trial_type", "html-keyboard-response"), ("correct", "true")], [], None, "ms"),
    ("tests/tables/eprime.txt", ["Subject", "Modality", "Target.RT"], ["vis", "aud", "bi"],
     [("Target.ACC", "1")], [("Procedure[Trial]", "PracProc")], (100, 3000), "ms"),
    ("tests/tables/spreadsheet.csv", ["Versuchsperson", "Bedingung", "RT"],
     ["visuell", "auditiv", "beide"], [], [("Fehler", "1")], (100, 2000), "ms"),
    # Lists of RTs, a delimiter at every line's end, rows without a condition, joined files.
    ("examples/psychopy.csv", ["participant", "condition", "key_resp.rt"], ["A", "V", "AV"],
     [("key_resp.corr", "1")], [], None, "s"),
    ("examples/jspsych.csv", ["subject", "condition", "rt"], ["X", "Y", "XY"],
     [("correct", "true")], [], None, "ms"),
    # E-DataAid's path line before the header.
    ("examples/eprime.txt", ["Subject", "Modality", "Target.RT"], ["vis", "aud", "bi"],
     [("Target.ACC", "1")], [("Procedure[Trial]", "PracProc")], (100, 3000), "ms"),
    # Windows-1252, decimal commas with thousands periods.
    ("examples/versuch.csv", ["Versuchsperson", "Bedingung", "RT"], ["sehen", "hören", "beide"],
     [], [("Übung", "ja"), ("Fehler", "1")], (100, 2000), "ms"),
]
OMISSIONS = {"", "na", "nan", "none", "null", "inf", "+inf", "-inf", "infinity"}


def read_table(path):
    raw = open(path, "rb").read()
    if raw.startswith(b"\xff\xfe") or raw.startswith(b"\xfe\xff"):
        text, encoding = raw.decode("utf-16"), "UTF-16 LE" if raw[0] == 0xFF else "UTF-16 BE"
    elif raw.startswith(b"\xef\xbb\xbf"):
        text, encoding = raw.decode("utf-8-sig"), "UTF-8 with byte-order mark"
    else:
        try:
            text, encoding = raw.decode("utf-8"), "UTF-8"
        except UnicodeDecodeError:
            text, encoding = raw.decode("cp1252"), "Windows-1252"
    lines = text.splitlines()
    skipped = 0
    # A first line without any of the second line's delimiters is a title.
    if len(lines) > 1 and not any(d in lines[0] for d in "\t;," if d in lines[1]):
        skipped = 1
        text = text.split("\n", 1)[1]
    header_line = text.splitlines()[0]
    delim = "\t" if "\t" in header_line else ";" if ";" in header_line else ","
    rows = [r for r in csv.reader(io.StringIO(text, newline=""), delimiter=delim) if r]
    header = [h.strip() for h in rows[0]]
    while header and not header[-1]:
        header.pop()
    body, repeated = [], 0
    for r in rows[1:]:
        cells = [c.strip() for c in r]
        cells[0] = cells[0].lstrip("\ufeff").strip()
        while len(cells) > len(header) and not cells[-1]:
            cells.pop()
        if cells == header:
            repeated += 1
        else:
            body.append(r)
    return delim, header, body, (repeated, skipped, encoding)


def number(text, comma):
    """The RT text as a Decimal: with decimal commas, periods group thousands."""
    if comma:
        whole, _, frac = text.partition(",")
        if "." in whole:
            assert re.fullmatch(r"[1-9]\d{0,2}(\.\d{3})+", whole), text
            whole = whole.replace(".", "")
        text = whole + ("." + frac if _ else "")
    return Decimal(text)


def convert(case):
    name, (scol, ccol, rcol), conds, keep, drop, rtrange, unit = case
    delim, header, rows, (repeated, skipped, encoding) = read_table(os.path.join(source, name))
    col = {h: i for i, h in reversed(list(enumerate(header)))}
    cell = lambda row, c: row[col[c]].strip() if col[c] < len(row) else ""
    used = [row for row in rows if all(cell(row, c) == v for c, v in keep)
            and not any(cell(row, c) == v for c, v in drop) and cell(row, ccol) in conds]
    comma = any("," in cell(row, rcol) and not cell(row, rcol).startswith("[") for row in used)
    order, kept, counts = [], {}, {}
    for row in rows:
        subj = cell(row, scol)
        if subj not in kept:
            order.append(subj)
            kept[subj] = [[], [], []]
            counts[subj] = [0, 0, 0, 0, 0, 0, 0]  # x y xy omitted outside filtered other
        n = counts[subj]
        if not all(cell(row, c) == v for c, v in keep) or any(cell(row, c) == v for c, v in drop):
            n[5] += 1
            continue
        cond = cell(row, ccol)
        if cond not in conds:
            n[6] += 1
            continue
        text = cell(row, rcol)
        if text.startswith("[") and text.endswith("]"):  # a list: its first value
            text = text[1:-1].split(",")[0].strip()
        if text.lower() in OMISSIONS:
            n[3] += 1
            continue
        value = float(number(text, comma) * (1000 if unit == "s" else 1))
        if rtrange and not (rtrange[0] <= value <= rtrange[1]):
            n[4] += 1
            continue
        c = conds.index(cond)
        n[c] += 1
        kept[subj][c].append(repr(value))
    data = "".join(" ".join(vals) + "\r\n" for s in order for vals in kept[s])
    summary = ("subject,label,x,y,xy,omitted,outside_range,filtered,other_conditions,"
               "repeated_headers,skipped_lines,encoding\r\n")
    total = [0] * 7
    for i, s in enumerate(order, 1):
        label = '"%s"' % s.replace('"', '""') if any(ch in s for ch in ',"') else s
        summary += "%d,%s,%s,,,\r\n" % (i, label, ",".join(map(str, counts[s])))
        total = [a + b for a, b in zip(total, counts[s])]
    summary += "total,,%s,%d,%d,%s\r\n" % (",".join(map(str, total)), repeated, skipped, encoding)
    return data, summary, order


def run(args, cwd):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    return subprocess.run([program] + args, cwd=cwd, env=env, capture_output=True, text=True)


failures = 0
for case in CASES:
    name, cols, conds, keep, drop, rtrange, unit = case
    data, summary, labels = convert(case)
    with tempfile.TemporaryDirectory() as work:
        open(os.path.join(work, "lines.txt"), "w", newline="").write(data)
        from_lines = run(["lines.txt", "r-lines.txt", "-pcts", "5"], work)
        args = [os.path.join(source, name), "r-table.txt", "-pcts", "5", "-table"] + cols
        args += ["-conditions"] + conds + ["-rtunit", unit, "-summary", "summary.csv"]
        for c, v in keep:
            args += ["-keep", c, v]
        for c, v in drop:
            args += ["-drop", c, v]
        if rtrange:
            args += ["-rtrange", str(rtrange[0]), str(rtrange[1])]
        from_table = run(args, work)
        report_lines = open(os.path.join(work, "r-lines.txt"), "rb").read()
        report_table = open(os.path.join(work, "r-table.txt"), "rb").read()
        summary_table = open(os.path.join(work, "summary.csv"), newline="", encoding="utf-8").read()
        # The table's report names each subject's label in its heading; otherwise the two
        # reports are the same bytes.
        for i, label in enumerate(labels, 1):
            heading = " ****** Results for Subject %d" % i
            report_table = report_table.replace(
                ("%s (%s): " % (heading, label)).encode(), (heading + ": ").encode(), 1)
        problems = []
        if from_table.returncode != 0 or from_lines.returncode != 0:
            problems.append("exit codes %d, %d: %s" % (from_table.returncode,
                                                     from_lines.returncode, from_table.stderr))
        if b"Overall results" not in report_lines:
            problems.append("no report from the data lines")
        if report_table != report_lines:
            problems.append("the reports differ")
        if summary_table != summary:
            problems.append("summary differs:\n%s\nexpected:\n%s" % (summary_table, summary))
        print("%-16s %s" % (name, "ok" if not problems else "FAILED: " + "; ".join(problems)))
        failures += bool(problems)
sys.exit(1 if failures else 0)
