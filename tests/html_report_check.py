#!/usr/bin/env python3
"""The HTML report's statistics as statcheck reads them: batch runs of the example study, of a
table with every test and of both comparisons write their reports; statcheck (R) extracts the
statistics of each test's section and recomputes every p. Each test that reports a statistic
statcheck knows (t, z) must have at least one extracted, and none may be inconsistent. The
single-participant test reports D and a bootstrap p, which statcheck has no rule for."""
import csv
import io
import os
import re
import subprocess
import sys
import tempfile

program, source = sys.argv[1], sys.argv[2]
golden = os.path.join(source, "tests", "golden")
runs = {
    "example": [os.path.join(source, "examples", "study.txt"), "-permutations", "1000"],
    "every-test": [os.path.join(golden, "table-vertical-catch", "data.csv"), "-table", "subj",
                   "cond", "rt", "-catch", "C", "-pcts", "4", "-permutations", "500",
                   "-calibrated", "-grice", "-capacity", "-vertical", "-vpoints", "0.1", "0.3",
                   "0.1", "-single", "-resamples", "199", "-area"],
    "groups": [os.path.join(source, "examples", "groups.csv"), "-table", "subject",
               "condition", "rt", "-pcts", "5", "-group", "group", "-permutations", "300"],
    "contrast": [os.path.join(source, "examples", "groups.csv"), "-table", "subject",
                 "condition", "rt", "-pcts", "5", "-contrast", "previous", "repeat", "switch",
                 "-permutations", "300"],
}
# The sections whose sentences carry a statistic statcheck reads.
wanted = {"percentile", "permutation", "calibrated", "grice", "capacity", "vertical", "area",
          "comparison"}
failures = []
with tempfile.TemporaryDirectory() as scratch:
    sections = []
    for name, (data, *options) in runs.items():
        html = os.path.join(scratch, name + ".html")
        subprocess.run([program, data, os.path.join(scratch, name + ".txt"), *options,
                        "-html", html], check=True, capture_output=True)
        text = open(html, encoding="utf-8").read()
        # The program's own reference is CITATION.cff's.
        cff = open(os.path.join(source, "CITATION.cff"), encoding="utf-8").read()
        title = re.search(r'^title: "(.*)"', cff, re.M).group(1)
        year = re.search(r'^date-released: "(\d{4})', cff, re.M).group(1)
        cff_version = re.search(r'^version: "(.*)"', cff, re.M).group(1)
        wanted_reference = f"The Quellon developers. ({year}). <i>{title}</i> (Version {cff_version})"
        if wanted_reference not in text:
            failures.append(f"{name}: the program's reference is not CITATION.cff's")
        if "<script" in text or re.search(r'(src|href)\s*=\s*"(https?:)?//', text):
            failures.append(f"{name}: the report has a script or fetches from outside")
        for section, body in re.findall(r'<section id="([a-z-]+)">(.*?)</section>', text, re.S):
            if section not in wanted:
                continue
            # statcheck reads the one-sided tests as such where the text says "one-sided".
            path = os.path.join(scratch, f"{name}--{section}.html")
            with open(path, "w", encoding="utf-8") as out:
                out.write(f"<html><body>{body}</body></html>")
            sections.append(path)
    script = (
        "suppressMessages(library(statcheck));"
        "f <- commandArgs(TRUE);"
        "r <- checkHTML(f, OneTailedTxt = TRUE, messages = FALSE);"
        "write.csv(r[, c('source', 'raw', 'computed_p', 'error')], stdout(), row.names = FALSE)")
    out = subprocess.run(["Rscript", "-e", script, *sections], check=True, capture_output=True,
                         text=True).stdout
    found = {}
    for row in csv.DictReader(io.StringIO(out)):
        source_name, raw, computed, error = row["source"], row["raw"], row["computed_p"], row["error"]
        found.setdefault(source_name, []).append(raw)
        if error == "TRUE":
            failures.append(f"{source_name}: {raw} is inconsistent (computed p {computed})")
    for path in sections:
        base = os.path.basename(path)
        stats = found.get(base, found.get(base[: -len(".html")], []))
        print(f"{base}: {len(stats)} statistics: {'; '.join(stats)}")
        if not stats:
            failures.append(f"{base}: statcheck extracts no statistic")
for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
