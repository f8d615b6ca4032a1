"""Analyses per second of one 20-subject study (3 x 100 trials each, 10 percentiles): through
the Python package in one process (race_test per study, and race_test_many on a list), against
one batch process per data set reading the same study as a trial table.

Usage: PYTHONPATH=DIR python3 bench/package_rate.py build/quellon WORKDIR
"""
import subprocess
import sys
import time

import numpy as np
import pandas as pd

import quellon

program, work = sys.argv[1], sys.argv[2]
rng = np.random.default_rng(20)
rows = []
for s in range(20):
    for condition, mu, sigma, tau in (("X", 380, 35, 90), ("Y", 390, 30, 80), ("XY", 350, 30, 70)):
        shift = rng.normal(0, 40)
        rts = np.round(mu + shift + rng.normal(0, sigma, 100) + rng.exponential(tau, 100))
        rows += [(f"S{s + 1:02d}", condition, rt) for rt in rts]
study = pd.DataFrame(rows, columns=["subject", "condition", "rt"])
path = f"{work}/study.csv"
study.to_csv(path, index=False)


def rate(run, count):
    run()  # warm
    start = time.perf_counter()
    for _ in range(count):
        run()
    return count / (time.perf_counter() - start)


one = rate(lambda: quellon.race_test(study), 200)
many = rate(lambda: quellon.race_test_many([study] * 50), 4) * 50
batch = rate(lambda: subprocess.run(
    [program, path, f"{work}/out.txt", "-table", "subject", "condition", "rt"], check=True,
    stderr=subprocess.DEVNULL), 100)
print(f"20-subject study: Python race_test {one:.0f}/s, race_test_many {many:.0f}/s, "
      f"one batch process per data set {batch:.0f}/s; race_test / batch {one / batch:.2f}, "
      f"race_test_many / batch {many / batch:.2f}")
