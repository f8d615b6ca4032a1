"""The report for a paper from Python: the batch run's -html for the same settings, byte for
byte once the date and the file names are set aside."""
import re

import pandas as pd
import pytest

import quellon
from conftest import ROOT

GOLDEN = ROOT / "tests" / "golden"


def aside(text: str) -> str:
    """The report without what differs between front ends: the date, the data's file names
    (a data frame has none) and the two file names of the equivalent command."""
    text = re.sub(r"<title>([^<:]*)(: [^<]*)?</title>", r"<title>\1</title>", text)
    text = re.sub(r'<span class="path">[^<]*</span>\. ', "", text)
    text = re.sub(r'<span class="date">[^<]*</span>', '<span class="date"></span>', text)
    text = re.sub(r'<table class="files">.*?</table>\n', "", text, flags=re.S)
    return re.sub(r'(<code class="path">quellon) \S+ \S+', r"\1 DATA RESULTS", text)


@pytest.mark.parametrize("case, keywords", [
    ("html-report-table", dict(percentiles=5, permutations=300, seed=3, area=True)),
    ("html-report-contrast", dict(percentiles=5, permutations=300, seed=3,
                                  contrast=("previous", "repeat", "switch"))),
])
def test_the_batch_runs_report(tmp_path, case, keywords):
    frame = pd.read_csv(GOLDEN / case / "data.csv")
    path = tmp_path / "report.html"
    quellon.to_html(quellon.race_test(frame, **keywords), path)
    batch = (GOLDEN / case / "expected-files" / "report.html").read_text(encoding="utf-8")
    assert aside(path.read_text(encoding="utf-8")) == aside(batch)


def test_a_plans_report(tmp_path):
    pilot = pd.read_csv(GOLDEN / "html-report-table" / "data.csv")
    plan = quellon.plan_study(pilot, subjects=[10], trials=[20], studies=20, percentiles=4,
                              seed=5)
    plan.to_html(tmp_path / "plan.html")
    text = (tmp_path / "plan.html").read_text(encoding="utf-8")
    assert '<section id="plan">' in text and "For a preregistration" in text
    assert "<script" not in text
