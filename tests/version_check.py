#!/usr/bin/env python3
"""The version is written once, in CMakeLists.txt; every other place that names it must agree:
the program's --version, CITATION.cff, the AppStream release, the manual page, the README's
citation and the library example's find_package.
   version_check.py PROGRAM SOURCE_DIR"""
import pathlib
import re
import subprocess
import sys

program, source = sys.argv[1], pathlib.Path(sys.argv[2])
version = re.search(r"project\(Quellon VERSION ([0-9.]+)", (source / "CMakeLists.txt").read_text()).group(1)
places = {
    "quellon --version": subprocess.run([program, "--version"], capture_output=True, text=True).stdout,
    "CITATION.cff": (source / "CITATION.cff").read_text(),
    "the AppStream release": (source / "data/org.quellon.Quellon.metainfo.xml").read_text(),
    "the manual page": (source / "data/quellon.1").read_text(),
    "the README's citation": (source / "README.md").read_text(),
    "the library example": (source / "examples/library/CMakeLists.txt").read_text(),
}
wanted = {
    "quellon --version": rf"^quellon {re.escape(version)}\n$",
    "CITATION.cff": rf'^version: "{re.escape(version)}"$',
    "the AppStream release": rf'<release version="{re.escape(version)}"',
    "the manual page": rf'^\.TH QUELLON 1 "[^"]*" "Quellon {re.escape(version)}"',
    "the README's citation": rf"\(Version {re.escape(version)}\) \[Computer software\]",
    "the library example": rf"find_package\(Quellon {re.escape(version)} REQUIRED\)",
}
failed = 0
for name, pattern in wanted.items():
    if re.search(pattern, places[name], re.MULTILINE):
        print(f"ok {name}: {version}")
    else:
        print(f"FAIL {name} does not name version {version}")
        failed += 1
print(f"{len(wanted) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
