"""Quellon: the race model inequality test of redundant-targets experiments.

The analysis is Quellon's C++ library, the one the program ``quellon`` runs: the same
numbers, bit for bit, and the same report text as its batch run. The keywords are the
program's options (``-single`` is ``single=True``, ``-permrange 0.1 0.4`` is
``permrange=(0.1, 0.4)``), read from its option table: :func:`options` lists them.

>>> import pandas as pd, quellon
>>> data = pd.read_csv("trials.csv")                       # one row per trial
>>> result = quellon.race_test(data, subject="subject", condition="condition", rt="rt")
>>> print(result.report)
"""
from __future__ import annotations

import inspect
import random
import warnings
from typing import Any, Callable, Iterable, Mapping, Sequence

from . import _core
from ._result import RaceTestResult, result_from

__all__ = [
    "AnalysisError",
    "QuellonWarning",
    "RaceTestResult",
    "options",
    "plan_study",
    "race_test",
    "race_test_many",
    "read_trial_table",
    "to_html",
    "__version__",
]

__version__ = _core.version

AnalysisError = _core.AnalysisError
AnalysisError.__doc__ = "An analysis or an import that failed: the cause and what helps."



class QuellonWarning(UserWarning):
    """A warning of the import or the analysis (few trials, one subject, ...)."""


def options() -> list:
    """The program's option table: a dict per option with its command-line ``name``, the
    package's ``keyword`` (empty where the package has none), ``default``, ``help`` and
    ``details``."""
    return _core.options()


# --- The keywords, from the option table ---------------------------------------------------

def _rows(call: str) -> list:
    """(keyword, default, row) of a call's keywords, from the option table."""
    return [tuple(k) for k in _core.keywords(call)]


_ANALYSIS = _rows("race_test")
_READER = _rows("read_trial_table")


def _doc(rows) -> str:
    lines = []
    for keyword, default, row in rows:
        if keyword == "seed":
            default = "None: drawn from Python's random"
        lines.append(f"``{keyword}`` ({row['name']}; default {default!r}): {row['details']}.")
    return "\n\n    ".join(lines)


def _signature(leading: list, rows, extra=()) -> inspect.Signature:
    params = list(leading)
    for keyword, default, row in rows:
        default = None if keyword == "seed" else default
        params.append(inspect.Parameter(keyword, inspect.Parameter.KEYWORD_ONLY, default=default))
    params += list(extra)
    return inspect.Signature(params)


def _text(value: Any) -> str:
    """A value as the program reads it from a file: missing values are empty."""
    if value is None:
        return ""
    if isinstance(value, float):
        if value != value:
            return ""
        if value.is_integer():
            return str(int(value))
    return str(value)


def _option_values(given: dict, rows) -> dict:
    """The keywords as the library reads them: flags as bools, numbers as floats, texts,
    filters as (column, value) pairs; None where not given. A keyword the table lacks is
    refused by the library, with the table's keywords."""
    known = {keyword for keyword, _, _ in rows}
    known.add("soa_value")
    out = {}
    for keyword, value in given.items():
        if value is None:
            continue
        if keyword in ("keep", "drop"):
            out[keyword] = [(str(k), _text(v)) for k, v in dict(value).items()]
        elif isinstance(value, bool):
            out[keyword] = value
        elif isinstance(value, (int, float)):
            out[keyword] = float(value)
        elif isinstance(value, str):
            out[keyword] = value
        elif keyword not in known:
            out[keyword] = value
        else:
            values = list(value)
            out[keyword] = ([float(v) for v in values]
                            if all(isinstance(v, (int, float)) and not isinstance(v, bool)
                                   for v in values) else [_text(v) for v in values])
    return out


def _with_seed(given: dict) -> dict:
    # Drawn from Python's generator where a test draws at random, so that random.seed()
    # makes the run repeatable.
    draws = (given.get("permutations") is not None or given.get("vertical") not in (None, False)
             or any(given.get(k) for k in ("calibrated", "single", "area", "group", "contrast")))
    if given.get("seed") is None and draws:
        given = dict(given, seed=random.getrandbits(53))
    return given


def _warn(texts: Iterable[str]) -> None:
    for text in texts:
        warnings.warn(text, QuellonWarning, stacklevel=3)


def _defaults(rows) -> dict:
    return {keyword: (None if keyword == "seed" else default) for keyword, default, _ in rows}


def race_test(data: Any, **keywords) -> RaceTestResult:
    given = _defaults(_ANALYSIS)
    given.update(keywords)
    raw = _core.race_test(data, _option_values(_with_seed(given), _ANALYSIS))
    _warn(raw["import"]["notices"])
    result = result_from(raw)
    _warn(result.messages)
    return result


race_test.__signature__ = _signature(
    [inspect.Parameter("data", inspect.Parameter.POSITIONAL_OR_KEYWORD)], _ANALYSIS)
race_test.__doc__ = f"""Tests the race model inequality on a table of trials.

    ``data`` is a pandas DataFrame (or a mapping of columns) with one row per trial: the
    subject, the condition and the RT in ms (NaN or None: no response). Rows of other
    conditions are left out; numeric columns cross to the library as arrays, categorical ones
    as their codes. The keywords are the program's options:

    {_doc(_ANALYSIS)}

    Returns a :class:`RaceTestResult`; raises :class:`AnalysisError` when the data cannot
    be analysed or a keyword is not one of these. Warnings (few trials, one subject) go
    through :mod:`warnings`.
    """


def race_test_many(studies: Sequence[Any] | None = None, *, generator: Mapping[str, Any] | None = None,
                   n: int | None = None, threads: int = 1, first_index: int = 0,
                   progress: Callable[[int, int, float], Any] | None = None,
                   **keywords) -> dict:
    given = _defaults(_ANALYSIS)
    given["seed"] = 1
    given.update(keywords)
    options = _option_values(given, _ANALYSIS)
    if (studies is None) == (generator is None):
        raise AnalysisError("Give either studies or a generator (with n).")
    if generator is not None:
        if n is None:
            raise AnalysisError("A generator needs n, the number of studies.")
        return _core.simulate_many(dict(generator), n, given["seed"], options, threads, first_index,
                                   progress)
    return _core.race_test_many(list(studies), options, threads, first_index, progress)


race_test_many.__signature__ = _signature(
    [inspect.Parameter("studies", inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None),
     inspect.Parameter("generator", inspect.Parameter.KEYWORD_ONLY, default=None),
     inspect.Parameter("n", inspect.Parameter.KEYWORD_ONLY, default=None),
     inspect.Parameter("threads", inspect.Parameter.KEYWORD_ONLY, default=1),
     inspect.Parameter("first_index", inspect.Parameter.KEYWORD_ONLY, default=0),
     inspect.Parameter("progress", inspect.Parameter.KEYWORD_ONLY, default=None)],
    [k for k in _ANALYSIS if k[0] != "seed"],
    [inspect.Parameter("seed", inspect.Parameter.KEYWORD_ONLY, default=1)])
race_test_many.__doc__ = f"""Analyses many studies in one call, for simulation studies; returns NumPy arrays.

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
    ``progress``, a callable, hears ``(done, total, studies_per_second)`` about once a second
    and when the call ends; an exception it raises stops the call and is raised.

    Study k (counted from ``first_index``) has its tests seeded from (seed, k), and
    simulated data from (seed, k) too: results do not depend on ``threads`` nor on how the
    studies are split over calls. Returns a dict of arrays: ``ok``, ``failure``; per
    [study, point] ``xy``, ``bound``, ``t``, ``p``, ``significant``, ``permutation_p``,
    ``grice_t``, ``grice_p``, ``grice_significant``, ``vertical_t``, ``vertical_p``,
    ``calibrated_t``, ``calibrated_p``; per study ``permutation_min_p``, ``capacity_z``,
    ``capacity_p``, ``vertical_min_p``, ``calibrated_min_p``, ``area_t``, ``area_p``,
    ``area_bc_t``, ``area_bc_p`` (the area's sign-flip p), ``single_tested``,
    ``single_rejected_d``, ``single_rejected_area`` (participants tested alone and those
    rejected at .05); NaN where a test was not run or a study failed. The keywords are
    :func:`race_test`'s, ``seed`` 1 when not given.
    """


def plan_study(data: Any = None, *, generator: Mapping[str, Any] | None = None,
               subjects: Sequence[int] | int = (10, 20, 30, 40),
               trials: Sequence[int] | int = (20, 40, 60, 100), effect: float | str = 10,
               studies: int = 1000, seed: int = 1, threads: int = 1,
               progress: Callable[[int, int, float], Any] | None = None, **keywords):
    from ._plan import plan_table

    if (data is None) == (generator is None):
        raise AnalysisError("Give either data (the pilot) or a generator.")
    given = _defaults(_ANALYSIS)
    given.update(keywords)
    given["seed"] = seed
    plan = {"subjects": subjects, "trials": trials, "effect": effect, "studies": studies}
    raw = _core.plan_study(data, None if generator is None else dict(generator), plan,
                           _option_values(given, _ANALYSIS), threads, progress)
    return plan_table(raw)


plan_study.__signature__ = _signature(
    [inspect.Parameter("data", inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None),
     inspect.Parameter("generator", inspect.Parameter.KEYWORD_ONLY, default=None),
     inspect.Parameter("subjects", inspect.Parameter.KEYWORD_ONLY, default=(10, 20, 30, 40)),
     inspect.Parameter("trials", inspect.Parameter.KEYWORD_ONLY, default=(20, 40, 60, 100)),
     inspect.Parameter("effect", inspect.Parameter.KEYWORD_ONLY, default=10),
     inspect.Parameter("studies", inspect.Parameter.KEYWORD_ONLY, default=1000),
     inspect.Parameter("threads", inspect.Parameter.KEYWORD_ONLY, default=1),
     inspect.Parameter("progress", inspect.Parameter.KEYWORD_ONLY, default=None)],
    [k for k in _ANALYSIS if k[0] != "seed"],
    [inspect.Parameter("seed", inspect.Parameter.KEYWORD_ONLY, default=1)])
plan_study.__doc__ = f"""Plans a study: each test's power and size for a grid of designs.

    ``data``, the pilot, is a table of trials as :func:`race_test` takes it; or give
    ``generator`` (the settings :func:`race_test_many` takes) to plan from the library's
    simulated studies. For every design (each count of ``subjects`` with each count of
    ``trials`` per condition) ``studies`` studies are simulated and analysed with the
    keywords below: a simulated subject is a pilot subject drawn with replacement, its
    trials drawn from that subject's estimated CDFs and rounded to whole ms, XY from its
    race-model bound made ``effect`` ms faster (or with ``effect="pilot"`` from its own XY).
    The size is the same design with XY at the bound. A study that cannot be analysed does
    not reject. ``seed`` seeds the simulated data and the tests; the results do not depend
    on ``threads``. ``progress`` hears ``(done, total, studies_per_second)`` about once a
    second; Ctrl-C stops the call.

    The uncorrected test (a point marked !!) is always planned; the permutation, calibrated,
    vertical, area and capacity tests where their keywords ask for them:

    {_doc([k for k in _ANALYSIS if k[0] != "seed"])}

    Returns a :class:`quellon._plan.PlanTable` (a pandas DataFrame: ``test``, ``subjects``,
    ``trials``, ``effect``, ``studies``, ``rejections``, ``failed``, ``power``, ``se``; the
    report, the paragraph for a preregistration and the smallest designs in ``attrs``) whose
    ``plot()`` draws power against subjects. Raises :class:`AnalysisError` with the cause
    when the pilot or the settings cannot be used.
    """


def read_trial_table(path: str, subject: str = "subject", condition: str = "condition",
                     rt: str = "rt", **keywords):
    import io

    import pandas as pd

    given = {"subject": subject, "condition": condition, "rt": rt}
    given.update(keywords)
    if "soa" in given:  # read_trial_table's soa is the SOA column's value (-soa)
        given["soa_value"] = given.pop("soa")
    raw = _core.read_trial_table(str(path), _option_values(given, _READER))
    _warn(raw["import"]["notices"])
    frame = pd.DataFrame({"subject": raw["subject"], "condition": raw["condition"], "rt": raw["rt"]})
    frame.attrs["summary"] = pd.read_csv(io.StringIO(raw["import"]["summary"]), keep_default_na=False)
    frame.attrs["soas"] = list(raw["soas"])
    return frame


read_trial_table.__signature__ = _signature(
    [inspect.Parameter("path", inspect.Parameter.POSITIONAL_OR_KEYWORD)] +
    [inspect.Parameter(k, inspect.Parameter.POSITIONAL_OR_KEYWORD, default=k)
     for k in ("subject", "condition", "rt")],
    [k for k in _READER if k[0] not in ("subject", "condition", "rt")])
read_trial_table.__doc__ = f"""Reads a trial table as the program does: a CSV/TSV/text file, a workbook (where the
    package was built with workbooks), JSON, a folder of per-participant files or a pattern
    ("data/*.csv"); ``subject`` "@file" takes the subject from each file's name. ``keep`` and
    ``drop`` are {{column: value}} filters, ``soa`` the SOA column's value to keep (the
    program's -soa). The keywords are the program's trial-table options:

    {_doc(_READER)}

    Returns a DataFrame of the kept trials (columns subject, condition as X, Y, XY or catch,
    rt in ms; NaN for no response) with ``df.attrs["summary"]``, the import summary as a
    DataFrame, and ``df.attrs["soas"]``, the SOA column's values.
    """


def to_html(result, path) -> None:
    """Writes the report for a paper of a :func:`race_test` result or a :func:`plan_study`
    table as one self-contained HTML file (``result.to_html(path)``)."""
    result.to_html(path)
