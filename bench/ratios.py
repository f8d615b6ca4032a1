#!/usr/bin/env python3
"""Times commands side by side: R rounds, each running every command a few times through
hyperfine (so a busy machine slows all alike), then the medians of all their runs, and the
ratios the targets name.   ratios.py WORK_DIR ROUNDS   (commands from bench/run.sh's JSON)"""
import json
import statistics
import subprocess
import sys

work, rounds = sys.argv[1], int(sys.argv[2])
commands = json.load(open(f"{work}/commands.json"))
times = {name: [] for name in commands}
for r in range(rounds):
    args = ["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs", "3",
            "--export-json", f"{work}/round.json"]
    for name, command in commands.items():
        args += ["-n", name, command]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    for result in json.load(open(f"{work}/round.json"))["results"]:
        times[result["command"]] += result["times"]
median = {name: statistics.median(t) * 1000 for name, t in times.items()}
for name, ms in median.items():
    print(f"median {ms:9.2f} ms  {name}")
print()

targets = [
    # (what, numerator, denominator, bound, "<=" or ">=")
    ("(d) against the floor (read + parse)", "d quellon", "d floor", 2.0, "<="),
    ("(d) against a floor that also reads into huge pages", "d quellon", "d floor huge", None,
     None),
    ("(e) against the floor (read + split + parse)", "e quellon", "e floor", 1.5, "<="),
    ("(e) against a floor that also reads into huge pages", "e quellon", "e floor huge", None,
     None),
    ("(a) numpy/scipy against quellon", "a numpy", "a quellon", 40.0, ">="),
    ("(d) numpy/scipy against quellon", "d numpy", "d quellon", 15.0, ">="),
    ("(e) pandas against quellon", "e pandas", "e quellon", 10.0, ">="),
    ("(c) start-up against a static durable hello", "c quellon", "c hello", 2.5, "<="),
    ("(b) 32 subjects against (c)", "b quellon", "c quellon", 1.3, "<="),
    ("vertical test (10000 vectors) against the permutation test (10000), (a)",
     "a vertical test", "a permutation test", 2.0, "<="),
    ("the planner's default grid (32000 studies) against one batch run of its pilot", "plan",
     "plan pilot", None, None),
]
# Times against a bound of their own: the calibrated test at one fifth of the 2.5 s it took
# when its speed was measured first.
for what, name, bound in [("calibrated test, examples/study.txt (ms)", "calibrated", 500),
                          ("calibrated test on one core (ms)", "calibrated one core", None)]:
    if name not in median:
        continue
    ms = median[name]
    if bound is None:
        print(f"{what}: {ms:8.1f}  (no target)")
    else:
        print(f"{what}: {ms:8.1f}  (target <= {bound:g})  {'met' if ms <= bound else 'MISSED'}")
if "plan" in median:
    print(f"the planner's default grid: {32000 / median['plan'] * 1000:8.0f} studies per second")
for what, num, den, bound, sense in targets:
    if num not in median or den not in median:
        continue
    ratio = median[num] / median[den]
    if bound is None:
        print(f"{what}: {ratio:6.2f}  (no target)")
        continue
    met = ratio <= bound if sense == "<=" else ratio >= bound
    print(f"{what}: {ratio:6.2f}  (target {sense} {bound:g})  {'met' if met else 'MISSED'}")
