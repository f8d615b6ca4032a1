"""The result of a race model test: the report, tidy tables and the program's figures."""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import Any, Optional

import pandas as pd


@dataclass(frozen=True)
class RaceTestResult:
    """What :func:`quellon.race_test` found.

    ``report`` is the batch run's report text (CR LF line ends, as its results file);
    ``points`` the means of X, Y, XY and the bound per percentile point with t, p and the
    "!!" mark; ``subjects`` each subject's RTs per point; ``permutation``, ``grice``,
    ``capacity``, ``vertical`` and ``calibrated`` the tests asked for (None where not run;
    ``calibrated`` per point the corrected bound's mean, the bias taken off, t and the
    family-wise p, each subject's corrected bounds in ``attrs["subjects"]``); ``messages``
    the analysis's notes and warnings.
    """

    report: str
    ok: bool
    messages: tuple
    points: pd.DataFrame
    subjects: pd.DataFrame
    permutation: Optional[pd.DataFrame] = None
    grice: Optional[pd.DataFrame] = None
    capacity: Optional[pd.DataFrame] = None
    vertical: Optional[pd.DataFrame] = None
    calibrated: Optional[pd.DataFrame] = None
    capacity_curves: Optional[pd.DataFrame] = field(default=None, repr=False)

    def __str__(self) -> str:
        return self.report.replace("\r\n", "\n")

    def plot(self, which: str = "cdf", subject: Optional[int] = None, ax: Any = None):
        """Draws a figure of the program with matplotlib: "cdf" (the RTs of X, Y, XY and
        the bound at each point, the violation shaded, stars at "!!"), "capacity" (C(t)
        per subject) or "vertical" (the mean difference of the CDFs per point). ``subject``
        (from 1) draws that subject alone. Returns the axes."""
        from ._plot import plot

        return plot(self, which, subject, ax)


def _flags(values) -> list:
    return [bool(v) for v in values]


def result_from(raw: dict) -> RaceTestResult:
    pcts = list(raw["pcts"])
    points = len(pcts)
    means = raw["means"]
    frame = pd.DataFrame(
        {
            "point": range(1, points + 1),
            "percentile": pcts,
            "x": means[:, 0],
            "y": means[:, 1],
            "xy": means[:, 2],
            "bound": means[:, 3],
            "t": raw["t"],
            "p": raw["p"],
            "significant": _flags(raw["significant"]),
        }
    )
    per = raw["subjects"]
    labels = list(raw["labels"]) or [""] * per.shape[0]
    rows = []
    for s in range(per.shape[0]):
        for k in range(points):
            rows.append((s + 1, labels[s], k + 1, pcts[k], *per[s, k, :]))
    subjects = pd.DataFrame(
        rows, columns=["subject", "label", "point", "percentile", "x", "y", "xy", "bound"]
    )
    permutation = grice = capacity = vertical = calibrated = curves = None
    if "permutation" in raw:
        p = raw["permutation"]
        permutation = pd.DataFrame(
            {"point": range(1, points + 1), "percentile": pcts, "tested": _flags(p["tested"]),
             "t": p["t"], "p": p["p"]}
        )
        permutation.attrs.update(overall_p=p["overall_p"], sign_vectors=p["sign_vectors"],
                                 exact=p["exact"])
    if "grice" in raw:
        g = raw["grice"]
        grice = pd.DataFrame(
            {"point": range(1, points + 1), "percentile": pcts, "bound": g["mean"], "xy": g["xy"],
             "t": g["t"], "p": g["p"], "significant": _flags(g["significant"])}
        )
    if "capacity" in raw:
        c = raw["capacity"]
        capacity = pd.DataFrame(
            {"subject": range(1, len(c["z"]) + 1), "label": labels[: len(c["z"])], "z": c["z"],
             "p": c["p"]}
        )
        capacity.attrs.update(group_z=c["group_z"], group_p=c["group_p"],
                              design="and" if c["and_design"] else "or")
        curve_rows = [
            (s + 1, t, value)
            for s, (times, values) in enumerate(c["curves"])
            for t, value in zip(times, values)
        ]
        curves = pd.DataFrame(curve_rows, columns=["subject", "t", "c"])
    if "vertical" in raw:
        v = raw["vertical"]
        vertical = pd.DataFrame(
            {"point": range(1, len(v["p"]) + 1), "probability": v["p"], "mean_time": v["mean_time"],
             "mean_d": v["mean_d"], "t": v["t"], "p_fwer": v["p_fwer"]}
        )
        vertical.attrs.update(overall_p=v["overall_p"], sign_vectors=v["sign_vectors"],
                              catch_subjects=v["catch_subjects"],
                              times=[list(t) for t in v["times"]], d=[list(d) for d in v["d"]])
    if "calibrated" in raw:
        c = raw["calibrated"]
        calibrated = pd.DataFrame(
            {"point": range(1, points + 1), "percentile": pcts, "tested": _flags(c["tested"]),
             "bound": c["bound"], "bias": c["bias"], "t": c["t"], "p": c["p"]}
        )
        calibrated.attrs.update(overall_p=c["overall_p"], resamples=c["resamples"],
                                subjects=[list(b) for b in c["subjects"]])
    return RaceTestResult(
        report=raw["report"].decode("utf-8"),
        ok=bool(raw["ok"]),
        messages=tuple(raw["messages"]),
        points=frame,
        subjects=subjects,
        permutation=permutation,
        grice=grice,
        capacity=capacity,
        vertical=vertical,
        calibrated=calibrated,
        capacity_curves=curves,
    )
