"""A plan's table as a pandas DataFrame that also draws itself."""
from __future__ import annotations

import io

import pandas as pd


class PlanTable(pd.DataFrame):
    """The plan's table, a row per test, design and effect (the size rows with effect 0):
    ``test``, ``subjects``, ``trials``, ``effect``, ``studies``, ``rejections``, ``failed``
    (studies that could not be analysed; they do not reject), ``power`` and ``se``.
    ``attrs`` holds the table as CSV text (``csv``, as -plancsv writes it), the ``report`` (as the program writes it), the ``paragraph`` for a
    preregistration and the ``smallest`` designs reaching 80 % and 90 % power per test.
    :meth:`plot` draws each test's power against the subjects; :meth:`to_html` writes the plan's
    report for a paper (``attrs["html"]``)."""

    @property
    def _constructor(self):
        return PlanTable

    def to_html(self, path) -> None:
        """Writes the plan's report as one self-contained HTML file (the batch run's -html)."""
        with open(path, "wb") as out:
            out.write(self.attrs["html"])

    def plot(self, ax=None, target: float = 0.8):  # noqa: D401 - a figure, not pandas' accessor
        """Power against subjects, one curve per trials count, a panel per test, the
        ``target`` line; returns the axes (one per test)."""
        import matplotlib.pyplot as plt

        frame = pd.DataFrame(self)
        power = frame[frame["effect"].astype(str) != "0"]
        tests = list(dict.fromkeys(power["test"]))
        if ax is None:
            columns = min(len(tests), 3)
            rows = (len(tests) + columns - 1) // columns
            fig, axes = plt.subplots(rows, columns, figsize=(4 * columns, 3.4 * rows),
                                     squeeze=False, sharey=True)
            axes = list(axes.flat)
            for extra in axes[len(tests):]:
                extra.set_visible(False)
        else:
            axes = list(ax) if hasattr(ax, "__iter__") else [ax]
        for test, axis in zip(tests, axes):
            rows = power[power["test"] == test]
            for trials, curve in rows.groupby("trials"):
                curve = curve.sort_values("subjects")
                axis.plot(curve["subjects"], curve["power"], marker="o", label=f"{trials} trials")
            axis.axhline(target, color="black", linestyle="--", linewidth=1)
            axis.set_ylim(0, 1.02)
            axis.set_title(test)
            axis.set_xlabel("Subjects")
            axis.set_ylabel("Power")
        if axes:
            axes[0].legend(loc="lower right", fontsize="small")
        return axes[: len(tests)]


def plan_table(raw: dict) -> PlanTable:
    frame = PlanTable(pd.read_csv(io.StringIO(raw["csv"]), dtype={"effect": str}))
    frame.attrs["csv"] = raw["csv"]
    frame.attrs["report"] = raw["report"]
    frame.attrs["paragraph"] = raw["paragraph"]
    frame.attrs["html"] = raw["html"]
    frame.attrs["smallest"] = pd.DataFrame(raw["smallest"])
    return frame
