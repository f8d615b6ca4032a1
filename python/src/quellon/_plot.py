"""The program's figures with matplotlib, imported only when a figure is drawn."""
from __future__ import annotations


def _axes(ax):
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt

    return plt.subplots(figsize=(7, 5))[1]


def plot(result, which, subject, ax):
    if which not in ("cdf", "capacity", "vertical"):
        raise ValueError('which must be "cdf", "capacity" or "vertical".')
    ax = _axes(ax)
    if which == "cdf":
        _cdf(result, subject, ax)
    elif which == "capacity":
        if result.capacity is None:
            raise ValueError("The capacity test was not run (capacity=True runs it).")
        _capacity(result, subject, ax)
    else:
        if result.vertical is None:
            raise ValueError("The vertical test was not run (vertical=True runs it).")
        _vertical(result, subject, ax)
    return ax


def _cdf(result, subject, ax):
    if subject is None:
        table, title, stars = result.points, "Means over subjects", result.points["significant"]
    else:
        table = result.subjects[result.subjects["subject"] == subject]
        if table.empty:
            raise ValueError(f"There is no subject {subject}.")
        label = table["label"].iloc[0]
        title, stars = f"Subject {subject}" + (f" ({label})" if label else ""), None
    p = table["percentile"].to_numpy()
    for column, name, style in (("x", "X", "-o"), ("y", "Y", "-s"), ("xy", "XY", "-^"),
                                ("bound", "Race-model bound", "--")):
        ax.plot(table[column].to_numpy(), p, style, label=name, markersize=4)
    xy, bound = table["xy"].to_numpy(), table["bound"].to_numpy()
    ax.fill_betweenx(p, xy, bound, where=xy < bound, color="tab:red", alpha=0.25,
                     label="Violation (XY faster than the bound)")
    if stars is not None and stars.any():
        marked = stars.to_numpy()
        ax.plot(xy[marked], p[marked], "*", color="black", markersize=12, label="!! (p < .05)")
    ax.set_xlabel("RT (ms)")
    ax.set_ylabel("Probability")
    ax.set_title(title)
    ax.legend(loc="lower right")


def _capacity(result, subject, ax):
    curves = result.capacity_curves
    subjects = sorted(curves["subject"].unique()) if subject is None else [subject]
    for s in subjects:
        part = curves[curves["subject"] == s]
        ax.plot(part["t"], part["c"], label=f"Subject {s}")
    ax.axhline(1.0, color="black", linewidth=0.8)
    ax.set_xlabel("t (ms)")
    ax.set_ylabel("C(t)")
    ax.set_title("Capacity coefficient (" + result.capacity.attrs["design"].upper() + ")")
    if len(subjects) <= 12:
        ax.legend()


def _vertical(result, subject, ax):
    v = result.vertical
    if subject is None:
        times, d = v["mean_time"].to_numpy(), v["mean_d"].to_numpy()
        ax.plot(times, d, "-o", label="Mean difference")
        marked = v["p_fwer"].to_numpy() < 0.05
        if marked.any():
            ax.plot(times[marked], d[marked], "*", color="black", markersize=12,
                    label="p < .05 (family-wise)")
    else:
        one = result.vertical_subjects[result.vertical_subjects["subject"] == subject]
        if one.empty:
            raise ValueError(f"There is no subject {subject}.")
        ax.plot(one["time"].to_numpy(), one["d"].to_numpy(), "-o", label=f"Subject {subject}")
    ax.axhline(0.0, color="black", linewidth=0.8)
    ax.set_xlabel("Time (ms)")
    ax.set_ylabel("F_XY - (F_X + F_Y)")
    ax.legend()
