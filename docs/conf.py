# The user guide, built by scripts/docs.sh with Debian's Sphinx, MyST and MathJax; the site
# asks nothing of any other address.
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
version = re.search(r"project\(quellon VERSION ([0-9.]+)",
                    open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8").read(),
                    re.I).group(1)
release = version
project = "Quellon"
author = "The Quellon developers"
copyright = "The Quellon developers"

# The Python package as built into build/python (QUELLON_PYTHON_PATH), for autodoc.
if os.environ.get("QUELLON_PYTHON_PATH"):
    sys.path.insert(0, os.environ["QUELLON_PYTHON_PATH"])

extensions = ["myst_parser", "sphinx.ext.autodoc", "sphinx.ext.mathjax"]
myst_enable_extensions = ["dollarmath", "amsmath"]
myst_heading_anchors = 3
source_suffix = {".md": "markdown"}
exclude_patterns = ["api/mainpage.md", "_build"]
master_doc = "index"

# MathJax from Debian's package, copied into the site's _static/ by scripts/docs.sh.
stage = os.environ.get("QUELLON_DOCS_STAGE", os.path.join(root, "build", "docs-stage"))
html_static_path = [os.path.join(stage, "static")]
html_extra_path = [os.path.join(stage, "extra")]
mathjax_path = "mathjax/MathJax.js?config=TeX-AMS_CHTML"
html_theme = "alabaster"
html_theme_options = {"font_family": "'Liberation Serif', 'Times New Roman', serif",
                      "head_font_family": "'Liberation Sans', Arial, sans-serif",
                      "code_font_family": "'Liberation Mono', monospace"}
html_show_sourcelink = False
html_copy_source = False
html_last_updated_fmt = None
autodoc_member_order = "bysource"


def plain_docstring(app, what, name, obj, options, lines):
    """The package's docstrings are written for help(): a "|t|" or a "data/*.csv" there is
    text, not reStructuredText markup (outside ``literals``)."""
    for k, line in enumerate(lines):
        parts = line.split("``")
        for i in range(0, len(parts), 2):
            parts[i] = parts[i].replace("\\", "\\\\").replace("|", "\\|").replace("*", "\\*")
        lines[k] = "``".join(parts)


def setup(app):
    app.connect("autodoc-process-docstring", plain_docstring)

# Debian's MathJax is version 2: its own configuration, for the \( \) and \[ \] that Sphinx
# writes.
mathjax2_config = {"tex2jax": {"inlineMath": [["\\(", "\\)"]], "displayMath": [["\\[", "\\]"]],
                               "processEscapes": True, "processClass": "math",
                               "ignoreClass": "document"}}
