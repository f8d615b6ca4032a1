"""The result of a race model test: the report, tidy tables and the program's figures."""
from __future__ import annotations

from typing import Any, Optional

import pandas as pd

# The library's tables (quellon/result_tables.h), by the attribute that holds each.
_TABLES = ("points", "subjects", "violations", "permutation", "grice", "capacity",
           "capacity_curves", "vertical", "vertical_subjects", "single", "area", "area_tests",
           "calibrated", "calibrated_subjects", "comparison")


class RaceTestResult:
    """What :func:`quellon.race_test` found.

    ``report`` is the batch run's report text (CR LF line ends, as its results file);
    ``messages`` the analysis's notes and warnings. The tables are DataFrames, made when first
    asked for: ``points`` (the means of X, Y, XY and the bound per percentile point with t, p
    and the "!!" mark), ``subjects`` (each subject's RTs per point), ``violations``, and the
    tests that ran (None otherwise): ``permutation``, ``grice``, ``capacity`` with
    ``capacity_curves``, ``vertical`` with ``vertical_subjects``, ``single``, ``area`` with
    ``area_tests``, ``calibrated`` with ``calibrated_subjects``; with ``group`` or
    ``contrast`` the report is the comparison's and ``comparison`` its table (the rows of
    ``-groupcsv`` or ``-contrastcsv``: each subject's corrected d, then the comparison per
    point and for the area). A table's single numbers
    (the overall p, the count of sign vectors) are in its ``attrs``.
    """

    __slots__ = ("report", "ok", "messages", "_raw", "_frames")

    def __init__(self, report: str, ok: bool, messages: tuple, tables: dict):
        object.__setattr__(self, "report", report)
        object.__setattr__(self, "ok", ok)
        object.__setattr__(self, "messages", messages)
        object.__setattr__(self, "_raw", tables)
        object.__setattr__(self, "_frames", {})

    def __setattr__(self, name, value):
        raise AttributeError("a RaceTestResult cannot be changed")

    def __getattr__(self, name: str):
        if name not in _TABLES:
            raise AttributeError(name)
        frames = object.__getattribute__(self, "_frames")
        if name not in frames:
            raw = object.__getattribute__(self, "_raw").get(name)
            frame = None
            if isinstance(raw, str):
                import io

                frame = pd.read_csv(io.StringIO(raw), dtype={"label": str, "group": str})
            elif raw is not None:
                columns, attributes = raw
                frame = pd.DataFrame(dict(columns))
                frame.attrs.update(attributes)
            frames[name] = frame
        return frames[name]

    def __getstate__(self):
        return (self.report, self.ok, self.messages, object.__getattribute__(self, "_raw"))

    def __setstate__(self, state):
        report, ok, messages, tables = state
        RaceTestResult.__init__(self, report, ok, messages, tables)

    def __reduce__(self):
        return (RaceTestResult, (self.report, self.ok, self.messages,
                                 object.__getattribute__(self, "_raw")))

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(_TABLES))

    def __str__(self) -> str:
        return self.report.replace("\r\n", "\n")

    def __repr__(self) -> str:
        ran = [t for t in _TABLES[3:] if object.__getattribute__(self, "_raw").get(t) is not None]
        return f"<RaceTestResult ok={self.ok} points={len(self.points)} tests={ran}>"

    def to_html(self, path) -> None:
        """Writes the report for a paper as one self-contained HTML file, the batch run's
        ``-html`` for the same settings (the date and the file names aside): the data and
        their import, each test's table, figure and results in APA style, the methods with
        their references and the command that reproduces the analysis."""
        with open(path, "wb") as out:
            out.write(object.__getattribute__(self, "_raw")["html"])

    def plot(self, which: str = "cdf", subject: Optional[int] = None, ax: Any = None):
        """Draws a figure of the program with matplotlib: "cdf" (the RTs of X, Y, XY and
        the bound at each point, the violation shaded, stars at "!!"), "capacity" (C(t)
        per subject) or "vertical" (the mean difference of the CDFs per point). ``subject``
        (from 1) draws that subject alone. Returns the axes."""
        from ._plot import plot

        return plot(self, which, subject, ax)


def result_from(raw: dict) -> RaceTestResult:
    return RaceTestResult(raw["report"].decode("utf-8"), bool(raw["ok"]), tuple(raw["messages"]),
                          raw["tables"])
