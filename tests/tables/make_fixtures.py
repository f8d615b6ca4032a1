#!/usr/bin/env python3
"""Writes the trial-table fixtures, each laid out like the files of one experiment program.
Run once; the files are committed. Usage: make_fixtures.py OUTDIR"""
import json
import random
import sys
from pathlib import Path

out = Path(sys.argv[1])
rng = random.Random(20261217)


def rt_ms(cond):
    base = {"X": 330, "Y": 350, "XY": 290}[cond]
    return base + rng.gauss(0, 35) + rng.expovariate(1 / 60)


def trials(n_per_cond, conds=("X", "Y", "XY")):
    rows = [c for c in conds for _ in range(n_per_cond)]
    rng.shuffle(rows)
    return rows


# PsychoPy: RT in seconds with many digits, participant, key_resp.corr, many extra columns,
# omissions as an empty RT with keys "None", catch trials.
names = {"X": "A", "Y": "V", "XY": "AV"}
cols = ["trials.thisRepN", "trials.thisTrialN", "trials.thisN", "trials.thisIndex", "condition",
        "target_pos", "key_resp.keys", "key_resp.corr", "key_resp.rt", "key_resp.duration",
        "participant", "session", "date", "expName", "psychopyVersion", "frameRate"]
lines = [",".join(cols)]
for p, pid in enumerate(["P01", "P02", "P03", "P07"]):
    seq = trials(28) + ["catch"] * 4
    rng.shuffle(seq)
    for n, c in enumerate(seq):
        cond = names.get(c, c)
        if c == "catch":
            keys, corr, rt = "None", "1", ""
        elif rng.random() < 0.04:
            keys, corr, rt = "None", "0", ""
        else:
            keys = "space"
            corr = "0" if rng.random() < 0.05 else "1"
            rt = repr(round(rt_ms(c) / 1000, 10))
        lines.append(",".join([str(n // 10), str(n % 10), str(n), str(rng.randrange(12)), cond,
                               rng.choice(["left", "right"]), keys, corr, rt, "",
                               pid, "001", "2026-03-04_10h%02d.%02d.123" % (p, n % 60),
                               "redundant_targets", "2023.2.3", "59.94"]))
(out / "psychopy.csv").write_text("\n".join(lines) + "\n", encoding="utf-8")

# jsPsych: RT in ms, null for no response, quoted HTML and JSON fields with commas and
# quotes, instruction rows without a condition, correct as true/false.
cols = ["rt", "stimulus", "response", "trial_type", "trial_index", "time_elapsed",
        "internal_node_id", "subject", "condition", "correct", "view_history"]


def q(field):
    return '"' + field.replace('"', '""') + '"' if any(ch in field for ch in ',"\n') else field


lines = [",".join(cols)]
for s, sid in enumerate(["x7f3k", "mq2v9", "zz0p1"]):
    idx = 0
    view = json.dumps([{"page_index": 0, "viewing_time": 15000 + s}])
    lines.append(",".join(q(v) for v in ["23109", "", "", "instructions", str(idx), "23110",
                                           "0.0-0.0", sid, "", "", view]))
    for c in trials(25):
        idx += 1
        stim = '<div class="stim" style="color: red, blue">%s</div>' % c
        if rng.random() < 0.05:
            rt, resp, correct = "null", "null", "false"
        else:
            rt = str(int(round(rt_ms(c))))
            resp, correct = '"f"', "true" if rng.random() > 0.06 else "false"
        lines.append(",".join(q(v) for v in [rt, stim, resp, "html-keyboard-response", str(idx),
                                               str(30000 + idx * 900), "0.0-1.0-%d" % idx, sid,
                                               c, correct, ""]))
(out / "jspsych.csv").write_text("\r\n".join(lines) + "\r\n", encoding="utf-8")

# E-Prime: tab-delimited UTF-16 LE text export with its byte-order mark, CR LF, practice
# trials, accuracy column.
cols = ["ExperimentName", "Subject", "Session", "Clock.Information", "Block", "Trial",
        "Procedure[Trial]", "Modality", "Target.ACC", "Target.RT", "Target.RESP"]
lines = ["\t".join(cols)]
for subj in ["1", "2", "3", "12"]:
    for c in ["X", "Y", "XY"] * 2:
        lines.append("\t".join(["RedTargets", subj, "1", "<?xml ... ?>", "1", "0", "PracProc",
                                {"X": "vis", "Y": "aud", "XY": "bi"}[c], "1",
                                str(int(rt_ms(c))), "1"]))
    for t, c in enumerate(trials(24)):
        acc = "0" if rng.random() < 0.05 else "1"
        rt = str(int(round(rt_ms(c)))) if rng.random() > 0.03 else "0"
        lines.append("\t".join(["RedTargets", subj, "1", "<?xml ... ?>", "2", str(t + 1),
                                "TrialProc", {"X": "vis", "Y": "aud", "XY": "bi"}[c], acc, rt,
                                "1" if rt != "0" else ""]))
(out / "eprime.txt").write_bytes("\r\n".join(lines).encode("utf-16") + "\r\n".encode("utf-16-le"))

# A spreadsheet saved with semicolons and decimal commas (German settings), NA for
# omissions, an error column, some RTs outside the RT window.
lines = ["Versuchsperson;Bedingung;RT;Fehler"]
for vp in ["VP 01", "VP 02", "Müller, A."]:
    for c in trials(26):
        b = {"X": "visuell", "Y": "auditiv", "XY": "beide"}[c]
        if rng.random() < 0.04:
            rt = "NA"
        elif rng.random() < 0.04:
            rt = "%.1f" % rng.choice([45.5, 2500.25])
        else:
            rt = "%.2f" % rt_ms(c)
        lines.append(";".join([vp if "," not in vp else '"%s"' % vp, b, rt.replace(".", ","),
                               "1" if rng.random() < 0.05 else "0"]))
(out / "spreadsheet.csv").write_text("\n".join(lines) + "\n", encoding="utf-8")
