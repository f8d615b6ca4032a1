"""Every shared case gives the batch run's report bytes through the Python package: the
case's options become the package's keywords through the option table."""
import csv

import pandas as pd
import pytest

import quellon
from conftest import ROOT

pytestmark = pytest.mark.filterwarnings("ignore::quellon.QuellonWarning")

FOLDER = ROOT / "tests" / "shared_cases"
TYPES = quellon._core.option_types


def cases():
    with open(FOLDER / "cases.tsv", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def keywords(options: str) -> dict:
    """The batch run's options as keywords, by the option table."""
    rows = {}
    for row in quellon.options():
        rows[row["name"]] = row
    aliases = {"-pcts": "-percentiles", "-npcts": "-percentiles"}
    words = options.split()
    out, k = {}, 0
    while k < len(words):
        row = rows[aliases.get(words[k], words[k])]
        values = words[k + 1:k + 1 + row["values"]]
        k += 1 + row["values"]
        names = row["keyword"].split()
        if row["type"] == TYPES["flag"]:
            out[names[0]] = True
        elif len(names) > 1:
            out.update(zip(names, values))
        elif row["type"] in (TYPES["whole"], TYPES["percentiles"], TYPES["seed"]):
            out[names[0]] = int(values[0])
        elif row["type"] in (TYPES["number"], TYPES["soas"], TYPES["range"], TYPES["points"]):
            numbers = [float(v) for v in values]
            out[names[0]] = numbers[0] if len(numbers) == 1 else tuple(numbers)
        elif row["values"] == 1:
            out[names[0]] = values[0]
        else:
            out[names[0]] = tuple(values)
    return out


@pytest.mark.parametrize("case", cases(), ids=lambda c: c["name"])
def test_report_bytes(case):
    data = pd.read_csv(FOLDER / case["data"], float_precision="round_trip")
    given = keywords(case["options"])
    expected = (FOLDER / (case["name"] + ".txt")).read_bytes()
    assert quellon.race_test(data, **given).report.encode("utf-8") == expected
    # Read by the package's own reader too: its conditions are X, Y, XY and catch.
    trials = quellon.read_trial_table(
        str(FOLDER / case["data"]), given["subject"], given["condition"], given["rt"],
        conditions=given.get("conditions", ("X", "Y", "XY")), catch=given.get("catch"))
    again = dict(given, subject="subject", condition="condition", rt="rt",
                 conditions=("X", "Y", "XY"))
    if "catch" in given:
        again["catch"] = "catch"
    assert quellon.race_test(trials, **again).report.encode("utf-8") == expected
