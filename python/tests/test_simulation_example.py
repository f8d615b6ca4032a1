"""The Dask example runs on two worker processes and gives the serial run's rates."""
import importlib.util
import os

import pytest

from conftest import ROOT


def test_dask_example_equals_a_serial_run():
    distributed = pytest.importorskip("dask.distributed")
    loader = importlib.util.spec_from_file_location(
        "dask_power", ROOT / "examples" / "simulation" / "dask_power.py")
    example = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(example)
    serial = example.run(200)
    # The workers import quellon from where this process has it.
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [
        os.path.dirname(os.path.dirname(example.quellon.__file__)), os.environ.get("PYTHONPATH")]))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        assert example.run(200, client) == serial
    # At the bound the marks reject more often than the tmax test; a 10 ms shift is found.
    assert serial[("bound", 0.0)][0] > serial[("bound", 0.0)][1]
    assert serial[("bound", 10.0)][1] > 0.9
