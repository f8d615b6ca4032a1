"""Analyses per second of one 20-subject study (3 x 100 trials each, 10 percentiles): through
the Python package in one process (race_test per study, and race_test_many on a list), against
one batch process per data set reading the same study as a trial table; and simulated studies
analysed by race_test_many(generator=...) on one and two threads. The batch rate is left in
WORKDIR/batch_rate for bench/package_rate.R.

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


def verdict(ratio, goal):
    return f"{ratio:.2f} (goal >= {goal:g}) {'met' if ratio >= goal else 'MISSED'}"


one = rate(lambda: quellon.race_test(study), 300)
many = rate(lambda: quellon.race_test_many([study] * 50), 6) * 50
batch = rate(lambda: subprocess.run(
    [program, path, f"{work}/out.txt", "-table", "subject", "condition", "rt"], check=True,
    stderr=subprocess.DEVNULL), 100)
with open(f"{work}/batch_rate", "w") as f:
    f.write(f"{batch}\n")
print(f"20-subject study: one batch process per data set {batch:.0f}/s; Python race_test "
      f"{one:.0f}/s, race_test_many {many:.0f}/s; race_test / batch {verdict(one / batch, 10)}, "
      f"race_test_many / batch {verdict(many / batch, 20)}")

# Simulated studies (20 subjects x 3 x 60 trials, 10 percentiles) drawn at the bound and
# analysed in C++, on one thread and on two.
generator = {"subjects": 20, "trials": 60}
simulated = {}
for threads in (1, 2):
    quellon.race_test_many(generator=generator, n=20, threads=threads)
    start = time.perf_counter()
    quellon.race_test_many(generator=generator, n=2000, threads=threads, seed=1)
    simulated[threads] = 2000 / (time.perf_counter() - start)
print(f"simulated studies at the bound: {simulated[1]:.0f}/s on one thread, {simulated[2]:.0f}/s "
      f"on two ({simulated[2] / simulated[1]:.2f}x, goal >= 1.8); two threads / batch "
      f"{verdict(simulated[2] / batch, 50)}")
