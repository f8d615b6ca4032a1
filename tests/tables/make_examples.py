#!/usr/bin/env python3
"""Writes the example trial tables of examples/, each exactly as one experiment program (or a
spreadsheet) writes its files, quirks included. Run once; the files are committed.
Usage: make_examples.py OUTDIR"""
import random
import sys
from pathlib import Path

out = Path(sys.argv[1])
rng = random.Random(20261218)


def rt_ms(cond):
    base = {"X": 335, "Y": 352, "XY": 288}[cond]
    return base + rng.gauss(0, 35) + rng.expovariate(1 / 60)


def trials(n_per_cond, conds=("X", "Y", "XY")):
    rows = [c for c in conds for _ in range(n_per_cond)]
    rng.shuffle(rows)
    return rows


# PsychoPy with "store all keys": RT and keys as lists ("[0.532]", "[0.61, 0.87]" quoted,
# "[]" without a response), a comma at the end of every line, instruction and loop-end
# rows without a condition, one file per participant joined with cat (each with its header).
names = {"X": "A", "Y": "V", "XY": "AV"}
cols = ["instr.started", "trials.thisRepN", "trials.thisN", "condition", "key_resp.keys",
        "key_resp.corr", "key_resp.rt", "participant", "session", "date", "expName",
        "psychopyVersion", "frameRate"]
text = ""
for p, pid in enumerate(["P01", "P02", "P03", "P04"]):
    date = "2026-03-0%d_10h%02d.12.345" % (p + 2, p)
    tail = [pid, "001", date, "redundant_targets", "2023.2.3", "60.0"]
    lines = [",".join(cols) + ","]
    lines.append(",".join(["1.2034", "", "", "", "", "", ""] + tail) + ",")
    for n, c in enumerate(trials(30)):
        r = rng.random()
        if r < 0.03:
            keys, corr, rt = "[]", "0", "[]"
        else:
            first = round(rt_ms(c) / 1000, 4)
            if r < 0.10:  # a second key press after the first
                keys = '"[\'space\', \'space\']"'
                rt = '"[%r, %r]"' % (first, round(first + 0.3 + rng.random() * 0.2, 4))
            else:
                keys, rt = "['space']", "[%r]" % first
            corr = "0" if rng.random() < 0.05 else "1"
        lines.append(",".join(["", str(n // 45), str(n), names[c], keys, corr, rt] + tail) + ",")
    lines.append(",".join(["", "", "", "", "", "", ""] + tail) + ",")  # the loop's end
    text += "\n".join(lines) + "\n"
(out / "psychopy.csv").write_text(text, encoding="utf-8")

# jsPsych 7: RT in ms or null, quoted HTML stimuli with commas, instruction rows without a
# condition, correct as true/false.
cols = ["rt", "stimulus", "response", "trial_type", "trial_index", "time_elapsed",
        "internal_node_id", "subject", "condition", "correct"]


def q(field):
    return '"' + field.replace('"', '""') + '"' if any(ch in field for ch in ',"\n') else field


lines = [",".join(cols)]
for s, sid in enumerate(["k3x9q", "p7m2a", "z0w4e"]):
    idx = 0
    lines.append(",".join(q(v) for v in ["18034", "<p>Press F for a target</p>", "null",
                                           "html-keyboard-response", "0", "18040", "0.0-0.0",
                                           sid, "", ""]))
    for c in trials(28):
        idx += 1
        stim = '<div class="stim" style="color: red, blue">%s</div>' % c
        if rng.random() < 0.04:
            rt, resp, correct = "null", "null", "false"
        else:
            rt = str(int(round(rt_ms(c))))
            resp, correct = "f", "true" if rng.random() > 0.05 else "false"
        lines.append(",".join(q(v) for v in [rt, stim, resp, "html-keyboard-response", str(idx),
                                               str(19000 + idx * 1200), "0.0-1.0-%d" % idx, sid,
                                               c, correct]))
(out / "jspsych.csv").write_text("\r\n".join(lines) + "\r\n", encoding="utf-8")

# E-Prime's E-DataAid, exported with the Excel layout: the path of the .edat file on the
# first line, then tab-delimited UTF-16 LE with its byte-order mark and CR LF.
cols = ["ExperimentName", "Subject", "Session", "Block", "Trial", "Procedure[Trial]",
        "Modality", "Target.ACC", "Target.RT", "Target.RESP"]
lines = [r"C:\Users\lab\Desktop\RedTargets\RedTargets-merged.emrg3", "\t".join(cols)]
for subj in ["1", "2", "3", "4"]:
    for c in ["X", "Y", "XY"] * 2:
        lines.append("\t".join(["RedTargets", subj, "1", "1", "0", "PracProc",
                                {"X": "vis", "Y": "aud", "XY": "bi"}[c], "1",
                                str(int(rt_ms(c))), "1"]))
    for t, c in enumerate(trials(27)):
        acc = "0" if rng.random() < 0.05 else "1"
        rt = str(int(round(rt_ms(c)))) if rng.random() > 0.03 else "0"
        lines.append("\t".join(["RedTargets", subj, "1", "2", str(t + 1), "TrialProc",
                                {"X": "vis", "Y": "aud", "XY": "bi"}[c], acc, rt,
                                "1" if rt != "0" else ""]))
(out / "eprime.txt").write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-16"))

# Excel on Windows with German settings, saved as "CSV (semicolon)": Windows-1252,
# semicolons, decimal commas and a period between thousands, umlauts in the condition
# values, a practice column, NA for no response.
lines = ["Versuchsperson;Übung;Bedingung;RT;Fehler"]
for vp in ["VP 01", "VP 02", "VP 03"]:
    for practice, n in (("ja", 2), ("nein", 28)):
        for c in trials(n):
            b = {"X": "sehen", "Y": "hören", "XY": "beide"}[c]
            if rng.random() < 0.03:
                rt = "NA"
            elif practice == "nein" and rng.random() < 0.03:
                rt = rng.choice(["2.250,50", "3.004,25"])  # slow, left out by the RT range
            else:
                rt = ("%.2f" % rt_ms(c)).replace(".", ",")
            lines.append(";".join([vp, practice, b, rt, "1" if rng.random() < 0.04 else "0"]))
(out / "versuch.csv").write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))
