#!/usr/bin/env python3
"""The comparisons against an independent computation from their own per-subject numbers: the
batch run's -groupcsv and -contrastcsv hold each subject's corrected d (and A_bc); scipy's
Welch and paired t tests of those numbers must give the comparison rows' t, df and p to 1e-9,
and a permutation of our own (numpy's generator: label reassignments, sign flips) the
family-wise p within Monte Carlo error.   comparison_check.py PROGRAM SOURCE_DIR"""
import csv
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import stats

program, source = sys.argv[1], sys.argv[2]
table = os.path.join(source, "examples", "groups.csv")
K = 2000
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAILED"), what)
    if not ok:
        failures.append(what)


def run(args, csv_option):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "comparison.csv")
        subprocess.run([program, table, os.path.join(work, "r.txt"), "-table", "subject",
                        "condition", "rt", "-permutations", str(K), "-seed", "5", *args,
                        csv_option, out], check=True, env={**os.environ, "DISPLAY": ""},
                       stderr=subprocess.DEVNULL)
        return list(csv.DictReader(open(out)))


def close(a, b, tol=1e-9):
    return abs(a - b) <= tol * max(1.0, abs(b))


def mc(p_ours, p_theirs, n):
    """Within Monte Carlo error: both p estimate the same share, ours from K, theirs from n."""
    se = math.sqrt(max(p_theirs * (1 - p_theirs), 1e-4) * (1 / K + 1 / n))
    return abs(p_ours - p_theirs) <= 4 * se + 2 / K


rng = np.random.default_rng(1)

# Between groups.
rows = run(["-group", "group"], "-groupcsv")
subjects = [r for r in rows if r["row"] == "subject"]
points = sorted({r["point"] for r in subjects if r["point"] != ""}, key=float) + [""]
groups = list(dict.fromkeys(r["group"] for r in subjects))
d = {p: {g: np.array([float(r["d"]) for r in subjects if r["point"] == p and r["group"] == g])
         for g in groups} for p in points}
comparison = {r["point"]: r for r in rows if r["row"] == "comparison"}
for p in points:
    ours = comparison[p]
    theirs = stats.ttest_ind(d[p][groups[0]], d[p][groups[1]], equal_var=False)
    va, vb = (np.var(d[p][g], ddof=1) / len(d[p][g]) for g in groups)
    df = (va + vb) ** 2 / (va ** 2 / (len(d[p][groups[0]]) - 1) + vb ** 2 / (len(d[p][groups[1]]) - 1))
    check(close(float(ours["t"]), theirs.statistic) and close(float(ours["p_t"]), theirs.pvalue)
          and close(float(ours["df"]), df),
          f"Welch at {p or 'area'}: t {ours['t']} / {theirs.statistic}, p {ours['p_t']} / {theirs.pvalue}")
# The label reassignments: the largest |t| over the points (the area on its own).
all_d = {p: np.concatenate([d[p][groups[0]], d[p][groups[1]]]) for p in points}
na, n = len(d[points[0]][groups[0]]), len(all_d[points[0]])
observed = {p: abs(float(comparison[p]["t"])) for p in points}
at_least = {p: 0 for p in points}
for _ in range(K):
    order = rng.permutation(n)
    t = {p: abs(stats.ttest_ind(all_d[p][order[:na]], all_d[p][order[na:]], equal_var=False).statistic)
         for p in points}
    largest = max(t[p] for p in points if p != "")
    for p in points:
        at_least[p] += (t[""] if p == "" else largest) >= observed[p] - 1e-12
for p in points:
    theirs = (1 + at_least[p]) / (K + 1)
    ours = float(comparison[p]["p_fwer"])
    check(mc(ours, theirs, K), f"label permutation at {p or 'area'}: {ours:.4f} / {theirs:.4f}")

# Within subjects.
rows = run(["-contrast", "previous", "repeat", "switch"], "-contrastcsv")
subjects = [r for r in rows if r["row"] == "subject"]
comparison = {r["point"]: r for r in rows if r["row"] == "comparison"}
diff = {}
for p in points:
    a = np.array([float(r["d_a"]) for r in subjects if r["point"] == p])
    b = np.array([float(r["d_b"]) for r in subjects if r["point"] == p])
    diff[p] = a - b
    theirs = stats.ttest_rel(a, b)
    ours = comparison[p]
    check(close(float(ours["t"]), theirs.statistic) and close(float(ours["p_t"]), theirs.pvalue)
          and all(close(float(r["d"]), float(r["d_a"]) - float(r["d_b"]), 1e-12)
                  for r in subjects if r["point"] == p),
          f"paired at {p or 'area'}: t {ours['t']} / {theirs.statistic}, p {ours['p_t']} / {theirs.pvalue}")
observed = {p: abs(float(comparison[p]["t"])) for p in points}
at_least = {p: 0 for p in points}
n = len(diff[points[0]])
for _ in range(K):
    e = rng.choice([-1.0, 1.0], size=n)
    t = {p: abs(stats.ttest_1samp(e * diff[p], 0).statistic) for p in points}
    largest = max(t[p] for p in points if p != "")
    for p in points:
        at_least[p] += (t[""] if p == "" else largest) >= observed[p] - 1e-12
for p in points:
    theirs = at_least[p] / K
    ours = float(comparison[p]["p_fwer"])
    check(mc(ours, theirs, K), f"sign flips at {p or 'area'}: {ours:.4f} / {theirs:.4f}")

print(f"{len(failures)} failed")
sys.exit(1 if failures else 0)
