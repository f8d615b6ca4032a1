#!/usr/bin/env python3
"""A CSV table read back by Python's csv module must hold the numbers the report shows.

Runs the built program without a screen on a study with a permutation test, then compares
every number of the report (overall table, subject tables, violation measures, permutation
section) with the CSV row it comes from, to the report's precision.
"""
import csv
import os
import subprocess
import sys
import tempfile


def close(report_text, value, decimals):
    # The report rounds half away from zero after a tiny enlargement; allow the last digit.
    return abs(float(report_text) - value) <= 0.5 * 10 ** -decimals + 1e-9


def main(program, data):
    with tempfile.TemporaryDirectory() as work:
        results = os.path.join(work, "results.txt")
        table = os.path.join(work, "table.csv")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        run = subprocess.run([program, data, results, "-permutations", "3000", "-permrange",
                              "0", "0.7", "-csv", table], env=env, capture_output=True)
        assert run.returncode == 0 and run.stderr == b"", (run.returncode, run.stderr)
        with open(results, encoding="utf-8", newline="") as f:
            report = f.read().split("\r\n")
        with open(table, encoding="utf-8", newline="") as f:
            rows = list(csv.DictReader(f))

    means = [r for r in rows if r["subject"] == "mean"]
    assert len(means) == 10, len(means)
    overall = report[3:13]
    for line, row in zip(overall, means):
        fields = line.replace("!!", "").split()
        assert close(fields[0], float(row["pct"]), 3), (line, row)
        for text, key in zip(fields[1:5], ("x", "y", "z", "bound")):
            assert close(text, float(row[key]), 2), (line, key, row)
        assert close(fields[5], float(row["t"]), 3), (line, row)
        assert ("!!" in line) == (row["significant"] == "1"), (line, row)
        assert (float(row["p"]) < 0.05 and float(row["t"]) > 0) == (row["significant"] == "1")

    subjects = {}
    for r in rows:
        if r["subject"] != "mean":
            subjects.setdefault(int(r["subject"]), []).append(r)
    assert sorted(subjects) == list(range(1, 21))
    for s, srows in subjects.items():
        start = report.index(f" ****** Results for Subject {s}: *******") + 3
        for line, row in zip(report[start:start + 10], srows):
            fields = line.split()
            for text, key in zip(fields[1:5], ("x", "y", "z", "bound")):
                assert close(text, float(row[key]), 2), (s, line, key, row)
            assert row["t"] == row["p"] == row["significant"] == row["p_max"] == ""
        sub, viol = report[report.index("===\t======") + s].split("\t")
        assert int(sub) == s and close(viol, float(srows[0]["viol"]), 4), (s, viol, srows[0])

    section = report.index("  Pct       t  p(max)") + 2
    tested = [r for r in means if r["p_max"] != ""]
    assert [float(r["pct"]) for r in tested] == [0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65]
    for line, row in zip(report[section:section + len(tested)], tested):
        fields = line.split()
        assert close(fields[2], float(row["p_max"]), 4), (line, row)
    print("csv and report agree: 1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
