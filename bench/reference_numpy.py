#!/usr/bin/env python3
"""What a user would write instead of Quellon: the same analysis with numpy and scipy.
Per subject the CDFs of X, Y and XY on a 1-ms grid, the RTs at the percentile points, the
race-model bound from X and Y; across subjects a paired t-test of Bound - Z at each point.
    reference_numpy.py DATAFILE PERCENTILES            (three data lines per subject)
    reference_numpy.py --table CSV PERCENTILES         (a trial table, read with pandas)"""
import sys

import numpy as np
from scipy import stats

GRID = np.arange(0, 30001, dtype=float)


def cdf_on_grid(sample):
    sample = np.sort(sample)
    n = len(sample)
    values, counts = np.unique(sample, return_counts=True)
    # Mid-step estimate at each distinct value, linear between them.
    heights = (np.cumsum(counts) - counts / 2) / n
    return np.interp(GRID, values, heights, left=0.0, right=1.0)


def first_reaching(cdf, p):
    t = int(np.searchsorted(cdf, p))
    if t <= 0 or t >= len(cdf):
        return np.nan
    below, here = cdf[t - 1], cdf[t]
    return (t - 1) + (p - below) / (here - below)


def analyse(subjects, k):
    points = (np.arange(1, k + 1) - 0.5) / k
    rows = []
    for x, y, z in subjects:
        gx, gy, gz = cdf_on_grid(x), cdf_on_grid(y), cdf_on_grid(z)
        bound = gx + gy
        rows.append([[first_reaching(g, p) for p in points] for g in (gx, gy, gz, bound)])
    rows = np.array(rows)  # subjects x 4 x points
    t, p = stats.ttest_rel(rows[:, 3, :], rows[:, 2, :], axis=0)
    means = rows.mean(axis=0)
    lines = [f"****** Overall results for {len(subjects)} subjects: *****"]
    for i, pt in enumerate(points):
        mark = " !!" if t[i] > 0 and p[i] < 0.05 else ""
        lines.append(f"{pt:5.3f} " + " ".join(f"{m:7.2f}" for m in means[:, i]) + f" {t[i]:7.3f}{mark}")
    return "\n".join(lines)


def data_lines(name):
    with open(name) as f:
        lines = f.read().splitlines()
    samples = [np.array(line.split(), dtype=float) for line in lines]
    return [tuple(samples[3 * s:3 * s + 3]) for s in range(len(samples) // 3)]


def trial_table(name):
    import pandas as pd
    table = pd.read_csv(name)
    table = table[table["correct"] == 1]
    subjects = []
    for _, rows in table.groupby("participant", sort=False):
        by = {c: g["rt"].to_numpy(dtype=float) for c, g in rows.groupby("condition")}
        subjects.append((by["X"], by["Y"], by["XY"]))
    return subjects


def main():
    if sys.argv[1] == "--table":
        subjects, k = trial_table(sys.argv[2]), int(sys.argv[3])
    else:
        subjects, k = data_lines(sys.argv[1]), int(sys.argv[2])
    print(analyse(subjects, k))


main()
