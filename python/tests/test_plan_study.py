"""plan_study gives the batch run's plan table byte for byte (the shared plans), on any
number of threads, refuses what the batch run refuses, and draws its figure."""
import csv

import matplotlib
import pandas as pd
import pytest

import quellon
from conftest import ROOT
from test_shared_cases import FOLDER, keywords

matplotlib.use("Agg")
pytestmark = pytest.mark.filterwarnings("ignore::quellon.QuellonWarning")


def plans():
    with open(FOLDER / "plans.tsv", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def plan_arguments(options: str) -> dict:
    """The batch run's -plan, -effect and -studies as plan_study's arguments, the rest as the
    analysis keywords."""
    words, rest, out = options.split(), [], {}
    k = 0
    while k < len(words):
        if words[k] == "-plan":
            out["subjects"] = [int(v) for v in words[k + 1].split(",")]
            out["trials"] = [int(v) for v in words[k + 2].split(",")]
            k += 3
        elif words[k] == "-effect":
            out["effect"] = words[k + 1] if words[k + 1] == "pilot" else float(words[k + 1])
            k += 2
        elif words[k] == "-studies":
            out["studies"] = int(words[k + 1])
            k += 2
        else:
            rest.append(words[k])
            k += 1
    out.update(keywords(" ".join(rest)))
    return out


@pytest.mark.parametrize("case", plans(), ids=lambda c: c["name"])
@pytest.mark.parametrize("threads", [1, 3])
def test_plan_table_bytes(case, threads):
    data = pd.read_csv(FOLDER / case["data"], float_precision="round_trip")
    table = quellon.plan_study(data, threads=threads, **plan_arguments(case["options"]))
    assert table.attrs["csv"].encode() == (FOLDER / (case["name"] + ".csv")).read_bytes()
    assert list(table.columns) == ["test", "subjects", "trials", "effect", "studies",
                                   "rejections", "failed", "power", "se"]
    assert "FOR A PREREGISTRATION" in table.attrs["report"]
    assert "-plan" in table.attrs["paragraph"]


def pilot():
    return pd.read_csv(FOLDER / "permutation.csv")


def test_generator_table_and_plot(tmp_path):
    table = quellon.plan_study(generator={"model": "bound", "shift": 15}, subjects=[6, 10],
                               trials=30, studies=30, percentiles=5, permutations=100,
                               threads=2)
    assert set(table["test"]) == {"uncorrected", "permutation"}
    assert set(table["effect"]) == {"generator", "0"}
    axes = table.plot()
    assert [a.get_title() for a in axes] == ["uncorrected", "permutation"]
    axes[0].figure.savefig(tmp_path / "plan.png")
    assert (tmp_path / "plan.png").stat().st_size > 1000
    smallest = table.attrs["smallest"]
    assert list(smallest["target"]) == [0.8, 0.9, 0.8, 0.9]


@pytest.mark.parametrize("change, message", [
    ({"subjects": [1, 5]}, "subjects must be a whole number from 2 to 500, not 1."),
    ({"trials": []}, "trials must hold at least one whole number."),
    ({"trials": "many"}, "trials must be a whole number or a list of them."),
    ({"effect": "big"}, 'effect must be a number of ms or "pilot".'),
    ({"studies": 0}, "studies must be a whole number from 1 to 100000, not 0."),
    ({"single": True}, "Option -single is not a test a plan counts"),
    ({"subjects": list(range(2, 30)), "trials": list(range(1, 30))},
     "A plan has at most 400 designs"),
])
def test_refusals(change, message):
    arguments = dict({"subjects": [4], "trials": [20], "studies": 5}, **change)
    with pytest.raises(quellon.AnalysisError, match=message.replace("(", r"\(").replace(")", r"\)")):
        quellon.plan_study(pilot(), **arguments)
    with pytest.raises(quellon.AnalysisError, match="Give either data"):
        quellon.plan_study()


@pytest.mark.parametrize("case, keywords, table", [
    ("compare-groups", {"group": "group", "permutations": 300, "seed": 2}, "groups.csv"),
    ("compare-contrast", {"contrast": ("previous", "repeat", "switch"), "permutations": 300,
                          "permrange": (0.1, 0.7), "seed": 3}, "contrast.csv"),
])
def test_comparisons_give_the_batch_runs_report_and_table(case, keywords, table):
    folder = ROOT / "tests" / "golden" / case
    data = pd.read_csv(folder / "data.csv")
    result = quellon.race_test(data, percentiles=5, **keywords)
    assert result.report.encode() == (folder / "expected.txt").read_bytes()
    expected = pd.read_csv(folder / "expected-files" / table, dtype={"label": str, "group": str})
    pd.testing.assert_frame_equal(result.comparison, expected)
    with pytest.raises(quellon.AnalysisError, match="has 3 groups"):
        quellon.race_test(data.assign(site=data["subject"].str[-1].map(lambda c: "ABC"[int(c) % 3])),
                          group="site", permutations=50, seed=1)
