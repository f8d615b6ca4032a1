"""An independent check of the planner: the simulation it promises, written again here from
its rules with numpy's own generator (not the library's streams), each simulated study saved as
a data file and analysed by one batch run of the program. Its power, size and share of studies
that could not be analysed must agree with the planner's (-plancsv) within Monte Carlo error.

The rules: a simulated subject is a pilot subject drawn with replacement; its trials are draws
from the CDFs estimated from that pilot subject (0 below its smallest RT, the midpoint value at
each distinct RT, linear between neighbouring distinct RTs, 1 above the largest): the smallest t
where the estimate reaches u, u uniform on (0, 1), rounded to the nearest ms (halves up). XY is
drawn from the bound min(1, G_X(t - SOA_X) + G_Y(t - SOA_Y)), each draw less D ms (D = 0 for the
size). A study whose analysis fails does not reject.

  python3 bench/plan_check.py PROGRAM PILOT [STUDIES]
"""
import concurrent.futures
import csv
import io
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

program, pilot_file = sys.argv[1], sys.argv[2]
studies = int(sys.argv[3]) if len(sys.argv) > 3 else 400
percentiles, permutations, effect = 10, 500, 10.0
designs = [(10, 20), (20, 40), (10, 60)]


def estimate(rts):
    """The knots (t, G) of a sample's estimate: each distinct RT with its midpoint value."""
    values, counts = np.unique(np.asarray(rts, dtype=float), return_counts=True)
    below = np.concatenate([[0], np.cumsum(counts)[:-1]])
    return values, (below + counts / 2) / len(rts)


def limits(knots, t):
    """A component's left limit, value and right limit at the times t: 0 below its first knot
    (a jump there), linear between knots, 1 above its last knot (a jump just after it)."""
    kt, kg = knots
    v = np.interp(t, kt, kg)
    v[t < kt[0]] = 0.0
    v[t > kt[-1]] = 1.0
    left, right = v.copy(), v.copy()
    left[t == kt[0]] = 0.0
    right[t == kt[-1]] = 1.0
    return left, v, right


def function(components):
    """The knots of the sum of the components, each (knots, shift), with its limits. The bound
    is min(1, sum), but for u < 1 the smallest t where it reaches u is the sum's: capping the
    knots' values at 1 would bend the line on the segment where the sum passes 1."""
    ts = np.unique(np.concatenate([k[0] + shift for k, shift in components]))
    parts = [limits(k, ts - shift) for k, shift in components]
    return (ts, *(sum(p[i] for p in parts) for i in range(3)))


def inverse(ts, left, val, right, u):
    """The smallest t (the infimum) where the function reaches u, for each u."""
    out = np.empty_like(u)
    for k, uk in enumerate(u):
        out[k] = ts[-1]
        for j in range(len(ts)):
            if val[j] >= uk or right[j] >= uk:
                out[k] = ts[j]
                break
            if j + 1 < len(ts) and left[j + 1] >= uk:
                out[k] = ts[j] + (uk - right[j]) / (left[j + 1] - right[j]) * (ts[j + 1] - ts[j])
                break
    return out


def recorded(t):
    return np.floor(t + 0.5)


def read_pilot(path):
    lines = [l.split() for l in open(path).read().splitlines() if l.strip()]
    return [tuple(np.array(lines[3 * s + c], dtype=float) for c in range(3))
            for s in range(len(lines) // 3)]


pilot = read_pilot(pilot_file)
knots = []
for x, y, xy in pilot:
    kx, ky = estimate(x), estimate(y)
    knots.append((function([(kx, 0.0)]), function([(ky, 0.0)]), function([(kx, 0.0), (ky, 0.0)])))


def study(rng, subjects, trials, shift):
    out = []
    for _ in range(subjects):
        gx, gy, gb = knots[rng.integers(len(knots))]
        x = recorded(inverse(*gx, rng.uniform(size=trials)))
        y = recorded(inverse(*gy, rng.uniform(size=trials)))
        xy = recorded(inverse(*gb, rng.uniform(size=trials)) - shift)
        out += [x, y, xy]
    return "\n".join(" ".join(str(int(v)) for v in line) for line in out) + "\n"


def analyse(args):
    text, folder, k = args
    data, results, table = (os.path.join(folder, f"{k}.{e}") for e in ("txt", "out", "csv"))
    with open(data, "w") as f:
        f.write(text)
    subprocess.run([program, data, results, "-pcts", str(percentiles), "-permutations",
                    str(permutations), "-seed", str(k + 1), "-csv", table],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, DISPLAY=""))
    rows = [r for r in csv.DictReader(open(table)) if r["subject"] == "mean"]
    for name in (data, results, table):
        os.remove(name)
    if not rows:
        return None  # the analysis failed
    return (any(r["significant"] == "1" for r in rows), min(float(r["p_max"]) for r in rows) < 0.05)


def rates(outcomes):
    n = len(outcomes)
    failed = sum(o is None for o in outcomes)
    unc = sum(bool(o and o[0]) for o in outcomes)
    perm = sum(bool(o and o[1]) for o in outcomes)
    return {"uncorrected": unc / n, "permutation": perm / n, "failed": failed / n}


rng = np.random.default_rng(int(os.environ.get("PLAN_CHECK_SEED", "20270104")))
mine = {}
with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
    k = 0
    for subjects, trials in designs:
        for size in (False, True):
            jobs = []
            for _ in range(studies):
                jobs.append((study(rng, subjects, trials, 0.0 if size else effect), folder, k))
                k += 1
            mine[(subjects, trials, size)] = rates(list(pool.map(analyse, jobs)))

# The planner, with many more studies per design.
planned_studies = 4 * studies
with tempfile.TemporaryDirectory() as folder:
    grid = (",".join(str(s) for s in sorted({d[0] for d in designs})),
            ",".join(str(t) for t in sorted({d[1] for d in designs})))
    out = os.path.join(folder, "plan.txt")
    table = os.path.join(folder, "plan.csv")
    subprocess.run([program, pilot_file, out, "-pcts", str(percentiles), "-permutations",
                    str(permutations), "-plan", *grid, "-effect", str(effect), "-studies",
                    str(planned_studies), "-plancsv", table], check=True, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, DISPLAY=""))
    planned = list(csv.DictReader(open(table)))

worst = 0.0
print(f"{'design':>14} {'kind':>6} {'test':>12} {'planner':>9} {'check':>9} {'z':>6}")
for subjects, trials in designs:
    for size in (False, True):
        m = mine[(subjects, trials, size)]
        for test in ("uncorrected", "permutation", "failed"):
            row = next(r for r in planned if r["test"] == ("uncorrected" if test == "failed" else test)
                       and int(r["subjects"]) == subjects and int(r["trials"]) == trials
                       and (r["effect"] == "0") == size)
            p = int(row["failed"]) / int(row["studies"]) if test == "failed" else float(row["power"])
            q = m[test]
            # The two-proportion z with the pooled share (sound near 0 and 1, where a share of
            # its own would have no variance).
            pooled = (p * planned_studies + q * studies) / (planned_studies + studies)
            se = math.sqrt(pooled * (1 - pooled) * (1 / planned_studies + 1 / studies))
            z = (p - q) / se if se > 0 else 0.0
            worst = max(worst, abs(z))
            print(f"{subjects:>5} x {trials:<6} {'size' if size else 'power':>6} {test:>12} {p:9.3f} {q:9.3f} {z:6.2f}")
comparisons = len(designs) * 2 * 3
# Bonferroni over the comparisons at a two-sided .01 each would be strict; |z| < 3.5 keeps a
# family-wise false alarm below about .01 for these 18 comparisons.
print(f"largest |z| {worst:.2f} over {comparisons} comparisons: "
      f"{'agree' if worst < 3.5 else 'DISAGREE'} within Monte Carlo error")
sys.exit(0 if worst < 3.5 else 1)
