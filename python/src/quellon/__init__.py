"""Quellon: the race model inequality test of redundant-targets experiments.

The analysis is Quellon's C++ library, the one the program ``quellon`` runs: the same
numbers, bit for bit, and the same report text as its batch run.

>>> import pandas as pd, quellon
>>> data = pd.read_csv("trials.csv")                       # one row per trial
>>> result = quellon.race_test(data, subject="subject", condition="condition", rt="rt")
>>> print(result.report)
"""
from __future__ import annotations

import random
import warnings
from typing import Any, Iterable, Mapping, Sequence

from . import _core
from ._result import RaceTestResult, result_from

__all__ = [
    "AnalysisError",
    "QuellonWarning",
    "RaceTestResult",
    "race_test",
    "race_test_many",
    "read_trial_table",
    "__version__",
]

__version__ = _core.version

AnalysisError = _core.AnalysisError
AnalysisError.__doc__ = "An analysis or an import that failed: the cause and what helps."


class QuellonWarning(UserWarning):
    """A warning of the import or the analysis (few trials, one subject, ...)."""


def _text(value: Any) -> str:
    """A cell as the program reads it from a file: missing values are empty."""
    if value is None:
        return ""
    if isinstance(value, float):
        if value != value:
            return ""
        if value.is_integer():
            return str(int(value))
    return str(value)


def _column(data: Any, name: str) -> list:
    # pandas gives both columns of a name a frame has twice: neither is meant.
    columns = getattr(data, "columns", None)
    if columns is not None and list(columns).count(name) > 1:
        raise AnalysisError(
            f'Column "{name}" appears more than once in the data, so its name does not say '
            "which one is meant."
        )
    try:
        values = data[name]
    except (KeyError, IndexError, TypeError):
        columns = list(data.keys()) if hasattr(data, "keys") else []
        raise AnalysisError(
            f'The data have no column "{name}". Its columns: {", ".join(map(str, columns))}.'
        ) from None
    values = list(values)
    try:
        import pandas as pd

        missing = pd.isna(values)
        return [None if m else v for v, m in zip(values, missing)]
    except ImportError:
        return values


def _numbers(values: list, name: str) -> list[float]:
    out = []
    for row, value in enumerate(values, start=1):
        if value is None:
            out.append(float("nan"))
            continue
        try:
            out.append(float(value))
        except (TypeError, ValueError):
            raise AnalysisError(f'Row {row}, column "{name}": "{value}" is not a number.') from None
    return out


def _columns(data: Any, subject: str, condition: str, rt: str) -> dict:
    return {
        "subject": [_text(v) for v in _column(data, subject)],
        "condition": [_text(v) for v in _column(data, condition)],
        "rt": _numbers(_column(data, rt), rt),
    }


def _options(
    *, subject, condition, rt, conditions, percentiles, soa, grice, capacity, design, permutations,
    seed, vertical, catch, calibrated,
) -> dict:
    if seed is None and (permutations is not None or vertical is not None or calibrated):
        # Drawn from Python's generator, so that random.seed() makes the run repeatable.
        seed = random.getrandbits(53)
    return {
        "subject": subject,
        "condition": condition,
        "rt": rt,
        "conditions": [_text(c) for c in conditions],
        "percentiles": float(percentiles),
        "soa": [float(v) for v in soa],
        "grice": bool(grice),
        "capacity": bool(capacity),
        "design": design,
        "permutations": None if permutations is None else float(permutations),
        "seed": None if seed is None else int(seed),
        "vertical": None if vertical is None else [float(v) for v in vertical],
        "catch": None if catch is None else _text(catch),
        "calibrated": bool(calibrated),
    }


def _warn(texts: Iterable[str]) -> None:
    for text in texts:
        warnings.warn(text, QuellonWarning, stacklevel=3)


def race_test(
    data: Any,
    *,
    subject: str = "subject",
    condition: str = "condition",
    rt: str = "rt",
    conditions: Sequence[Any] = ("X", "Y", "XY"),
    percentiles: int = 10,
    soa: Sequence[float] = (0, 0),
    grice: bool = False,
    capacity: bool = False,
    design: str = "or",
    permutations: int | None = None,
    seed: int | None = None,
    vertical: Sequence[float] | None = None,
    catch: Any = None,
    calibrated: bool = False,
) -> RaceTestResult:
    """Tests the race model inequality on a table of trials.

    ``data`` is a pandas DataFrame (or a mapping of columns) with one row per trial: the
    subject, the condition and the RT in ms (NaN or None: no response). Rows of other
    conditions are left out. ``conditions`` gives the condition values of X, Y and XY
    (``"a|b"`` means either), ``catch`` that of catch trials.

    ``percentiles`` points (i + 0.5)/percentiles; ``soa`` the SOAs of X and Y in ms;
    ``grice`` also tests the lower bound; ``capacity`` runs the capacity test (``design``
    "or" or "and"); ``permutations`` K runs the permutation test of the largest t with at
    most K sign vectors; ``vertical`` (low, high, step) runs the vertical test at those
    probabilities; ``calibrated`` runs the calibrated test (the largest t on bounds less
    their small-sample bias, against K studies resampled at each subject's race-model bound;
    K = ``permutations``, 10000 when not given). ``seed`` seeds the sign vectors and the
    resamples; None draws it from ``random``.

    Returns a :class:`RaceTestResult`; raises :class:`AnalysisError` when the data cannot
    be analysed. Warnings (few trials, one subject) go through :mod:`warnings`.
    """
    options = _options(
        subject=subject, condition=condition, rt=rt, conditions=conditions,
        percentiles=percentiles, soa=soa, grice=grice, capacity=capacity, design=design,
        permutations=permutations, seed=seed, vertical=vertical, catch=catch,
        calibrated=calibrated,
    )
    raw = _core.race_test(_columns(data, subject, condition, rt), options)
    _warn(raw["import"]["notices"])
    result = result_from(raw)
    _warn(result.messages)
    return result


def race_test_many(
    studies: Sequence[Any] | None = None,
    *,
    generator: Mapping[str, Any] | None = None,
    n: int | None = None,
    threads: int = 1,
    first_index: int = 0,
    subject: str = "subject",
    condition: str = "condition",
    rt: str = "rt",
    conditions: Sequence[Any] = ("X", "Y", "XY"),
    percentiles: int = 10,
    soa: Sequence[float] = (0, 0),
    grice: bool = False,
    capacity: bool = False,
    design: str = "or",
    permutations: int | None = None,
    seed: int = 1,
    vertical: Sequence[float] | None = None,
    catch: Any = None,
    calibrated: bool = False,
) -> dict:
    """Analyses many studies in one call, for simulation studies; returns NumPy arrays.

    Give either ``studies`` (a list of DataFrames or mappings, as :func:`race_test` takes)
    or ``generator`` with ``n``: studies simulated in C++ from ex-Gaussian channels, a dict
    with ``subjects`` (20), ``trials`` per condition (100), ``x`` and ``y`` as (mu, sigma,
    tau) ((380, 35, 90), (390, 30, 80)), ``subject_sd`` of each subject's mu (40),
    ``model`` "bound" (XY drawn from the race-model bound, the least favourable race),
    "independent", "grice" (XY from the Grice bound, the slowest race) or "superposition"
    (all three conditions from a diffusion superposition model, coactivation), ``shift`` ms
    taken off every XY time (0) and ``round`` to whole ms (True).

    ``n`` is a whole number from 0 to 100000000, ``threads`` from 1 to 1024, ``first_index``
    and ``seed`` from 0 to 2**53 - 1; a generator setting of another name is an error. Ctrl-C
    stops the call within a fraction of a second (KeyboardInterrupt; nothing is returned).

    Study k (counted from ``first_index``) has its sign vectors seeded from (seed, k), and
    simulated data from (seed, k) too: results do not depend on ``threads`` nor on how the
    studies are split over calls. Returns a dict of arrays: ``ok``, ``failure``; per
    [study, point] ``xy``, ``bound``, ``t``, ``p``, ``significant``, ``permutation_p``,
    ``grice_t``, ``grice_p``, ``grice_significant``, ``vertical_t``, ``vertical_p``,
    ``calibrated_t``, ``calibrated_p``; per study ``permutation_min_p``, ``capacity_z``,
    ``capacity_p``, ``vertical_min_p``, ``calibrated_min_p``
    (NaN where a test was not run or a study failed).
    """
    options = _options(
        subject=subject, condition=condition, rt=rt, conditions=conditions,
        percentiles=percentiles, soa=soa, grice=grice, capacity=capacity, design=design,
        permutations=permutations, seed=seed, vertical=vertical, catch=catch,
        calibrated=calibrated,
    )
    if (studies is None) == (generator is None):
        raise AnalysisError("Give either studies or a generator (with n).")
    if generator is not None:
        if n is None:
            raise AnalysisError("A generator needs n, the number of studies.")
        return _core.simulate_many(dict(generator), n, seed, options, threads, first_index)
    columns = [_columns(study, subject, condition, rt) for study in studies]
    return _core.race_test_many(columns, options, threads, first_index)


def read_trial_table(
    path: str,
    subject: str = "subject",
    condition: str = "condition",
    rt: str = "rt",
    *,
    conditions: Sequence[Any] = ("X", "Y", "XY"),
    catch: Any = None,
    keep: Mapping[str, Any] | None = None,
    drop: Mapping[str, Any] | None = None,
    rt_range: Sequence[float] | None = None,
    rt_unit: str | None = None,
    skip_rows: int | None = None,
    decimal: str = "guess",
    columns: Sequence[str] | None = None,
    sheet: str | None = None,
    soa_column: str | None = None,
    soa: float | None = None,
):
    """Reads a trial table as the program does: a CSV/TSV/text file, a workbook (where the
    package was built with workbooks), JSON, a folder of per-participant files or a pattern
    ("data/*.csv"); ``subject`` "@file" takes the subject from each file's name.

    ``keep``/``drop`` are {column: value} filters; ``rt_range`` (min, max) ms; ``rt_unit``
    "ms", "s" or "0.1ms"; ``skip_rows`` lines before the header row (None: the first line
    holding the columns); ``decimal`` "guess", "comma" or "period"; ``columns`` names the
    columns of a table without a header row; ``sheet`` a workbook's sheet; ``soa_column``
    and ``soa`` keep the XY rows of one SOA.

    Returns a DataFrame of the kept trials (columns subject, condition as X, Y, XY or catch,
    rt in ms; NaN for no response) with ``df.attrs["summary"]``, the import summary as a
    DataFrame, and ``df.attrs["soas"]``, the SOA column's values.
    """
    import io

    import pandas as pd

    options = {
        "subject": subject,
        "condition": condition,
        "rt": rt,
        "conditions": [_text(c) for c in conditions],
        "catch": None if catch is None else _text(catch),
        "keep": [(str(k), _text(v)) for k, v in (keep or {}).items()],
        "drop": [(str(k), _text(v)) for k, v in (drop or {}).items()],
        "rt_range": None if rt_range is None else [float(v) for v in rt_range],
        "rt_unit": rt_unit,
        "skip_rows": None if skip_rows is None else float(skip_rows),
        "decimal": decimal,
        "columns": None if columns is None else [str(c) for c in columns],
        "sheet": sheet,
        "soa_column": soa_column,
        "soa_value": None if soa is None else float(soa),
    }
    raw = _core.read_trial_table(str(path), options)
    _warn(raw["import"]["notices"])
    frame = pd.DataFrame({"subject": raw["subject"], "condition": raw["condition"], "rt": raw["rt"]})
    frame.attrs["summary"] = pd.read_csv(io.StringIO(raw["import"]["summary"]), keep_default_na=False)
    frame.attrs["soas"] = list(raw["soas"])
    return frame
