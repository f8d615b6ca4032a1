"""The package's behaviour beyond the shared reports: results as tables and figures, errors
and warnings, seeds, pickling, threads and many studies."""
import inspect
import os
import pickle
import random
import signal
import subprocess
import sys
import time
import warnings
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pandas as pd
import pytest

import quellon
from conftest import ROOT

CASES = ROOT / "tests" / "shared_cases"


def permutation_data():
    return pd.read_csv(CASES / "permutation.csv")


def test_tables_hold_the_reports_numbers():
    result = quellon.race_test(permutation_data(), percentiles=5, permutations=2000, seed=77,
                               grice=True, capacity=True)
    assert result.ok
    assert list(result.points.columns) == ["point", "percentile", "x", "y", "xy", "bound", "t",
                                           "p", "significant"]
    assert result.points["percentile"].tolist() == [0.1, 0.3, 0.5, 0.7, 0.9]
    subjects = result.subjects["subject"].nunique()
    assert len(result.subjects) == subjects * 5
    # The means are the subjects' means.
    means = result.subjects.groupby("point")[["x", "xy", "bound"]].mean()
    assert np.allclose(means["xy"].to_numpy(), result.points["xy"].to_numpy())
    assert result.permutation.attrs["overall_p"] == result.permutation["p"][
        result.permutation["tested"]].min()
    assert len(result.capacity) == subjects
    assert result.vertical is None
    # A t at each point as the report prints it.
    for t in result.points["t"]:
        assert f"{t:.2f}" in result.report or f"{t:.3f}" in result.report


def test_pickles_and_plots(tmp_path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    result = quellon.race_test(permutation_data(), percentiles=5, capacity=True,
                               vertical=(0.1, 0.3, 0.1), permutations=200, seed=3)
    again = pickle.loads(pickle.dumps(result))
    assert again.report == result.report
    assert again.points.equals(result.points)
    with pytest.raises(Exception):
        result.report = ""  # frozen
    for which, subject in (("cdf", None), ("cdf", 2), ("capacity", None), ("vertical", None),
                           ("vertical", 1)):
        fig, ax = plt.subplots()
        assert result.plot(which, subject=subject, ax=ax) is ax
        assert ax.lines, (which, subject)
        fig.savefig(tmp_path / f"{which}-{subject}.png")
        plt.close(fig)
    with pytest.raises(ValueError, match="no subject 99"):
        result.plot("cdf", subject=99)


@pytest.mark.parametrize(
    "change, message",
    [
        (dict(rt="RT"), 'no column "RT"'),
        (dict(conditions=("X", "Y", "both")), "has no trials in condition XY"),
        (dict(percentiles=0), "percentiles must be a whole number from 1 to 100"),
        (dict(design="xor"), 'design must be "or" or "and"'),
        (dict(conditions=("X", "X", "XY")), "stands for"),
    ],
    ids=["missing column", "no XY trials", "no percentiles", "design", "clash"],
)
def test_failures_raise_analysis_error(change, message):
    options = dict(percentiles=5)
    options.update(change)
    with pytest.raises(quellon.AnalysisError, match=message):
        quellon.race_test(permutation_data(), **options)


def test_a_bad_rt_and_a_mapping_of_columns():
    data = {"subject": ["1", "1", "1", "1"], "condition": ["X", "Y", "XY", "XY"],
            "rt": [400, 410, "fast", 380]}
    with pytest.raises(quellon.AnalysisError, match='Row 3, column "rt": "fast" is not a number'):
        quellon.race_test(data)
    data["rt"] = [400, 410, None, 380]
    with warnings.catch_warnings(record=True) as heard:
        warnings.simplefilter("always")
        result = quellon.race_test(data, percentiles=1)
    texts = [str(w.message) for w in heard]
    assert any("fewer than 20 trials" in t for t in texts)
    assert any("Only one subject" in t for t in texts)
    assert all(issubclass(w.category, quellon.QuellonWarning) for w in heard)
    assert result.subjects["xy"].notna().all()


def test_a_clean_frame_tells_nothing():
    # Read from its columns, a frame has no lines before a header row, and nothing else
    # worth a warning here.
    rng = np.random.default_rng(4)
    frame = pd.DataFrame({"subject": np.repeat([f"S{s}" for s in range(6)], 90),
                          "condition": np.tile(np.repeat(["X", "Y", "XY"], 30), 6),
                          "rt": np.round(rng.normal(400, 40, 540))})
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert quellon.race_test(frame).ok


def test_seed_none_draws_from_random():
    data = permutation_data()
    random.seed(5)
    a = quellon.race_test(data, percentiles=5, permutations=300)
    random.seed(5)
    b = quellon.race_test(data, percentiles=5, permutations=300)
    assert a.report == b.report


def test_threads_give_the_same_results():
    data = permutation_data()
    with ThreadPoolExecutor(4) as pool:
        reports = list(pool.map(
            lambda k: quellon.race_test(data, percentiles=5, permutations=500, seed=9).report,
            range(8)))
    assert len(set(reports)) == 1


def test_many_studies_equal_one_at_a_time():
    data = permutation_data()
    studies = [data, data.sample(frac=1.0, random_state=1), data]
    many = quellon.race_test_many(studies, percentiles=5, permutations=400, seed=11, threads=2)
    assert many["t"].shape == (3, 5)
    assert many["ok"].all()
    single = quellon.race_test(data, percentiles=5)
    assert np.array_equal(many["t"][0], single.points["t"].to_numpy())
    # Subjects in another order: the same t but for rounding.
    assert np.allclose(many["t"][1], many["t"][0], rtol=1e-12)
    assert np.isnan(many["capacity_z"]).all()


def test_calibrated_table_and_many_studies():
    result = quellon.race_test(permutation_data(), percentiles=5, permutations=300, seed=5,
                               calibrated=True)
    c = result.calibrated
    assert list(c.columns) == ["point", "percentile", "tested", "bound", "bias", "t", "p"]
    assert c.attrs["resamples"] == 300 and c.attrs["overall_p"] == c["p"].min()
    # The corrected bound is the uncorrected one less the bias, as the subjects' bounds say.
    assert np.allclose(c["bound"] + c["bias"], result.points["bound"])
    corrected = result.calibrated_subjects
    assert len(corrected) == result.subjects["subject"].nunique() * 5
    assert np.allclose(corrected.groupby("point")["bound"].mean().to_numpy(), c["bound"])
    assert quellon.race_test(permutation_data(), percentiles=5).calibrated is None
    many = quellon.race_test_many(generator=dict(subjects=6, trials=30, model="superposition"),
                                  n=3, seed=2, percentiles=4, permutations=100, calibrated=True)
    assert many["calibrated_p"].shape == (3, 4)
    assert np.array_equal(np.nanmin(many["calibrated_p"], axis=1), many["calibrated_min_p"])


def test_simulated_studies_do_not_depend_on_the_split():
    gen = dict(subjects=8, trials=40, model="bound")
    whole = quellon.race_test_many(generator=gen, n=6, seed=4, percentiles=5, permutations=200,
                                   calibrated=True)
    split = [quellon.race_test_many(generator=gen, n=3, seed=4, percentiles=5, permutations=200,
                                    calibrated=True, first_index=first, threads=2)
             for first in (0, 3)]
    for key in ("t", "p", "permutation_p", "permutation_min_p", "calibrated_p"):
        assert np.array_equal(np.concatenate([s[key] for s in split]), whole[key], equal_nan=True)
    with pytest.raises(quellon.AnalysisError, match="either studies or a generator"):
        quellon.race_test_many()
    with pytest.raises(quellon.AnalysisError, match="subjects must be a whole number from 1"):
        quellon.race_test_many(generator=dict(subjects=0), n=1)


def test_single_participant_and_area_tables_and_many_studies():
    result = quellon.race_test(permutation_data(), percentiles=5, single=True, resamples=199,
                               area=True, permutations=300, seed=4)
    single, area, tests = result.single, result.area, result.area_tests
    assert list(single.columns) == ["subject", "label", "tested", "n_x", "n_y", "n_xy", "d", "t",
                                    "f_xy", "bound", "p", "a_plus", "p_area"]
    assert single["tested"].all() and single.attrs["resamples"] == 199
    assert ((single["p"] >= 1 / 200) & (single["p"] <= 1)).all()
    assert list(tests["statistic"]) == ["A", "A_bc"]
    assert np.isclose(tests["mean"][0], area["a"].mean())
    assert tests.attrs["sign_vectors"] == 300
    # The tables are those of the CSV files of the batch run.
    assert len(area) == len(single) == result.subjects["subject"].nunique()
    many = quellon.race_test_many(generator=dict(subjects=6, trials=30), n=3, seed=2,
                                  percentiles=4, single=True, resamples=99, area=True,
                                  permutations=100)
    assert many["area_bc_p"].shape == (3,) and not np.isnan(many["area_bc_p"]).any()
    assert (many["single_tested"] == 6).all()
    assert (many["single_rejected_d"] <= many["single_tested"]).all()


def test_keywords_are_the_option_tables():
    table = {row["keyword"] for row in quellon.options() if row["keyword"]}
    signature = set(inspect.signature(quellon.race_test).parameters) - {"data"}
    for keyword in signature:
        assert any(keyword in k.split() for k in table), keyword
        assert f"``{keyword}``" in quellon.race_test.__doc__
    for keyword in ("single", "area", "resamples", "permrange", "skipwarnings", "calibrated"):
        assert keyword in signature
    with pytest.raises(quellon.AnalysisError, match='There is no option "permutation"'):
        quellon.race_test(permutation_data(), permutation=10)
    assert inspect.signature(quellon.race_test).parameters["percentiles"].default == 10


def test_categorical_and_numeric_label_columns_cross_as_arrays():
    data = permutation_data()
    coded = data.assign(subject=data["subject"].astype("category"),
                        condition=data["condition"].astype("category"))
    assert quellon.race_test(coded, percentiles=5).report == quellon.race_test(
        data, percentiles=5).report
    numbered = data.assign(subject=data["subject"].str[1:].astype(int))
    assert quellon.race_test(numbered, percentiles=5).subjects["label"].iloc[0] == "1"


def test_read_trial_table_folder_and_summary(tmp_path):
    data = permutation_data()
    for label, part in data.groupby("subject"):
        part.to_csv(tmp_path / f"P{label}.csv", index=False)
    (tmp_path / "notes.md").write_text("x")
    trials = quellon.read_trial_table(str(tmp_path), "subject", "condition", "rt")
    summary = trials.attrs["summary"]
    assert "file" in summary.columns
    assert summary["subject"].astype(str).tolist()[-1] == "total"
    assert quellon.race_test(trials, percentiles=5).report == quellon.race_test(
        data, percentiles=5).report
    with pytest.raises(quellon.AnalysisError, match="does not exist"):
        quellon.read_trial_table(str(tmp_path / "none.csv"))


@pytest.mark.parametrize(
    "arguments, message",
    [
        (dict(generator={}, n=10**12),
         "n must be a whole number from 0 to 100000000, not 1e\\+12"),
        (dict(generator={}, n=2.7), "n must be a whole number from 0 to 100000000, not 2.7"),
        (dict(generator={}, n="5"), "n must be a whole number, not '5'"),
        (dict(generator={}, n=True), "n must be a whole number, not True"),
        (dict(generator={}, n=5, first_index=-1), "first_index must be a whole number from 0"),
        (dict(generator={}, n=5, threads=0), "threads must be a whole number from 1 to 1024"),
        (dict(generator={"trails": 40}, n=5), 'The generator has no setting "trails"'),
        (dict(studies=[permutation_data()], first_index=2**60), "first_index must be a whole"),
    ],
    ids=["n too large", "n not whole", "n a text", "n a bool", "negative index", "no threads",
         "a typo in the generator", "index beyond a double"],
)
def test_counts_and_generator_settings_are_checked(arguments, message):
    # n = 10**12 ran for days, 2.7 ran 2 studies, a typo left its default without a word.
    with pytest.raises(quellon.AnalysisError, match=message):
        quellon.race_test_many(**arguments)


def test_many_studies_tell_their_rate():
    heard = []
    quellon.race_test_many(generator={"subjects": 10, "trials": 40}, n=300, threads=2,
                           progress=lambda done, total, rate: heard.append((done, total, rate)))
    assert heard and heard[-1][:2] == (300, 300) and heard[-1][2] > 0
    assert all(0 <= done <= total == 300 for done, total, _ in heard)

    class Enough(Exception):
        pass

    def stop(done, total, rate):
        raise Enough()

    with pytest.raises(Enough):
        quellon.race_test_many([permutation_data()] * 3, percentiles=5, progress=stop)


@pytest.mark.parametrize("call", [
    "quellon.race_test_many(generator={'subjects': 20}, n=1000, permutations=10**6)",
    # One analysis runs on the interpreter's thread: its progress looks for Ctrl-C. (Forty
    # subjects: 10**8 sign vectors drawn, not all 2**n of a few subjects counted.)
    "quellon.race_test(pd.read_csv(sys.argv[1]), permutations=10**8)",
])
def test_ctrl_c_stops_a_long_call(tmp_path, call):
    # A call of hours ignored Ctrl-C; now KeyboardInterrupt comes within a fraction of a
    # second, and the interpreter goes on.
    script = tmp_path / "long.py"
    script.write_text(
        "import sys, time, quellon, pandas as pd\n"
        "print('started', flush=True)\n"
        "try:\n"
        f"    {call}\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted', flush=True)\n"
        "print('still here', flush=True)\n"
    )
    env = dict(os.environ)
    rng = np.random.default_rng(8)
    pd.DataFrame({"subject": np.repeat(np.arange(40), 120),
                  "condition": np.tile(np.repeat(["X", "Y", "XY"], 40), 40),
                  "rt": np.round(rng.normal(400, 40, 4800))}).to_csv(tmp_path / "forty.csv")
    child = subprocess.Popen([sys.executable, str(script), str(tmp_path / "forty.csv")],
                             stdout=subprocess.PIPE, text=True, env=env)
    assert child.stdout.readline() == "started\n"
    time.sleep(1.0)
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=20)
    assert out == "interrupted\nstill here\n"
    assert child.returncode == 0


def test_a_column_name_given_twice_is_refused():
    data = permutation_data()
    twice = pd.concat([data, data[["rt"]]], axis=1)
    with pytest.raises(quellon.AnalysisError, match='Column "rt" appears more than once'):
        quellon.race_test(twice)
