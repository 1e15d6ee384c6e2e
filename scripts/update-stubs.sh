#!/usr/bin/env bash
# Regenerates the type stubs of _corvu (stubs/_corvu-stubs) from the module
# installed in .venv. Run after changing the Python API; tests check they match.
set -euo pipefail
cd "$(dirname "$0")/.."
py=${PYTHON:-.venv/bin/python}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$py" -m pybind11_stubgen _corvu --output-dir "$out" --exit-code >/dev/null
rm -rf stubs/_corvu-stubs
mkdir -p stubs
mv "$out/_corvu" stubs/_corvu-stubs
echo "stubs/_corvu-stubs updated"
