"""A size and power study of the race model test on Dask distributed.

Each task analyses a block of simulated studies in one call of quellon.race_test_many (in C++,
seeded by the study's index, so the blocks can run anywhere, in any order); Dask spreads the
blocks over worker processes. Here a LocalCluster on this machine; on a Slurm cluster the same
code runs with dask-jobqueue:

    from dask_jobqueue import SLURMCluster
    cluster = SLURMCluster(cores=8, memory="8GB", walltime="01:00:00")
    cluster.scale(jobs=20)

Usage: python3 examples/simulation/dask_power.py [STUDIES] [WORKERS] [--serial]
Prints one line per condition: the model, the shift, and the rejection rates of the
uncorrected marks (any "!!") and of the permutation test of the largest t.
"""
import sys

import numpy as np

import quellon

SETTINGS = dict(percentiles=10, permutations=1000, seed=2026)
CONDITIONS = [("bound", 0.0), ("bound", 10.0), ("independent", 0.0)]
BLOCK = 50


def block(model, shift, first, count):
    """Studies first .. first + count - 1 of one condition: their rejections."""
    generator = dict(subjects=20, trials=60, model=model, shift=shift)
    arrays = quellon.race_test_many(generator=generator, n=count, first_index=first, **SETTINGS)
    return arrays["significant"].any(axis=1), arrays["permutation_min_p"] < 0.05


def blocks(studies):
    return [(first, min(BLOCK, studies - first)) for first in range(0, studies, BLOCK)]


def run(studies, client=None):
    """Per condition the rates of (any "!!", tmax p < .05), serially or on the cluster."""
    rates = {}
    for model, shift in CONDITIONS:
        parts = [(model, shift, first, count) for first, count in blocks(studies)]
        if client is None:
            results = [block(*part) for part in parts]
        else:
            results = client.gather(client.map(lambda p: block(*p), parts, pure=False))
        marks = np.concatenate([r[0] for r in results])
        tmax = np.concatenate([r[1] for r in results])
        rates[(model, shift)] = (marks.mean(), tmax.mean())
    return rates


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    studies = int(args[0]) if args else 1000
    workers = int(args[1]) if len(args) > 1 else 2
    if "--serial" in sys.argv:
        rates = run(studies)
    else:
        from dask.distributed import Client, LocalCluster

        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            rates = run(studies, client)
    for (model, shift), (marks, tmax) in rates.items():
        print(f"{model:<12} shift {shift:4.0f} ms  any !! {marks:.3f}  tmax {tmax:.3f}")


if __name__ == "__main__":
    main()
