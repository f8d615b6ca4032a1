#!/usr/bin/env bash
# Builds the user guide (docs/) into OUT (default build/docs) with Debian's Sphinx and MyST,
# warnings as errors: the command-line reference from the option table, the Python package's
# docstrings (autodoc, from the package built into build/python), the R package's Rd pages,
# the C++ library's reference (Doxygen) and Debian's MathJax copied in, so that the site asks
# nothing of any other address. Then every internal link of the site is checked.
#   bash scripts/docs.sh [OUT]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quellon_require_packages python3-sphinx python3-myst-parser libjs-mathjax doxygen r-base-core
cd "$quellon_root"
out=$(mkdir -p "${1:-build/docs}" && cd "${1:-build/docs}" && pwd)
rm -rf "${out:?}"/*
stage=$quellon_root/build/docs-stage
rm -rf "$stage" docs/_generated
mkdir -p "$stage/static" "$stage/extra" docs/_generated

quellon_step "Copying Debian's MathJax (the parts the guide uses) into the site"
mathjax=/usr/share/javascript/mathjax
for part in MathJax.js config/TeX-AMS_CHTML.js extensions jax/input/TeX jax/output/CommonHTML \
  jax/element fonts/HTML-CSS/TeX/woff localization/en; do
  mkdir -p "$stage/static/mathjax/$(dirname "$part")"
  cp -rL "$mathjax/$part" "$stage/static/mathjax/$part"
done

quellon_step "The C++ library's reference (Doxygen)"
QUELLON_API_OUTPUT="$stage/doxygen" doxygen docs/api/Doxyfile
# Doxygen links a class's summary to its nested classes even where they are private and left
# out: such links go.
/usr/bin/python3 - "$stage/doxygen/html" <<'PY'
import pathlib, re, sys
for page in pathlib.Path(sys.argv[1]).glob("*.html"):
    text = page.read_text(encoding="utf-8")
    if 'href="#nested-classes"' in text and 'name="nested-classes"' not in text:
        text = re.sub(r'<a href="#nested-classes">[^<]*</a>\s*(&#124;)?\s*', "", text)
        page.write_text(text, encoding="utf-8")
PY
cp -r "$stage/doxygen/html" "$stage/extra/api"

quellon_step "The R package's pages (R CMD Rdconv)"
{
  echo "# The R package's reference"
  echo
  echo "The pages of the R package's help, as R shows them (\`?race_test\`)."
  for rd in r/quellon/man/*.Rd; do
    echo
    echo '```{raw} html'
    R CMD Rdconv -t html "$rd" | /usr/bin/python3 -c '
import re, sys
html = sys.stdin.read()
body = html[html.index("<h2>"):html.rindex("</div>")]
body = re.sub(r"<a href=\"[^\"#][^\"]*\">(.*?)</a>", r"\1", body, flags=re.S)
body = body.replace("<h2>", "<h2 class=\"rd\">", 1)
print("<div class=\"rd-page\">" + body + "</div>")'
    echo '```'
  done
} >docs/_generated/r-reference.md

quellon_step "Building the guide into $out (warnings as errors)"
QUELLON_DOCS_STAGE="$stage" QUELLON_PYTHON_PATH="$quellon_root/build/python" \
  /usr/bin/python3 -m sphinx -W --keep-going -q -b html -d "$stage/doctrees" docs "$out"
quellon_step "Checking the guide's internal links"
/usr/bin/python3 tests/docs_links_check.py "$out"
