"""Every shared case gives the batch run's report bytes through the Python package."""
import csv

import pandas as pd
import pytest

import quellon
from conftest import ROOT

pytestmark = pytest.mark.filterwarnings("ignore::quellon.QuellonWarning")

FOLDER = ROOT / "tests" / "shared_cases"


def cases():
    with open(FOLDER / "cases.tsv", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


@pytest.mark.parametrize("case", cases(), ids=lambda c: c["name"])
def test_report_bytes(case):
    data = pd.read_csv(FOLDER / case["data"], float_precision="round_trip")
    conditions = case["conditions"].split()
    soa = [float(v) for v in case["soa"].split()]
    result = quellon.race_test(
        data,
        subject=case["subject"],
        condition=case["condition"],
        rt=case["rt"],
        conditions=conditions,
        percentiles=int(case["percentiles"]),
        soa=soa,
        grice=case["grice"] == "1",
        capacity=case["capacity"] == "1",
        design=case["design"],
        permutations=int(case["permutations"]) if case["permutations"] else None,
        seed=int(case["seed"]) if case["seed"] else None,
        vertical=[float(v) for v in case["vertical"].split()] or None,
        catch=case["catch"] or None,
        calibrated=case["calibrated"] == "1",
    )
    expected = (FOLDER / (case["name"] + ".txt")).read_bytes()
    assert result.report.encode("utf-8") == expected
    # Read by the package's own reader too.
    trials = quellon.read_trial_table(
        str(FOLDER / case["data"]), case["subject"], case["condition"], case["rt"],
        conditions=conditions, catch=case["catch"] or None,
    )
    again = quellon.race_test(
        trials, conditions=("X", "Y", "XY"), percentiles=int(case["percentiles"]), soa=soa,
        grice=case["grice"] == "1", capacity=case["capacity"] == "1", design=case["design"],
        permutations=int(case["permutations"]) if case["permutations"] else None,
        seed=int(case["seed"]) if case["seed"] else None,
        vertical=[float(v) for v in case["vertical"].split()] or None,
        catch="catch" if case["catch"] else None,
        calibrated=case["calibrated"] == "1",
    )
    assert again.report.encode("utf-8") == expected
