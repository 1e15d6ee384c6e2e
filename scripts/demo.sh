#!/usr/bin/env bash
# Sets everything up on a fresh machine (apt packages, a 3.13 venv, the corvu
# package built and installed into it) and deals two seeded hold'em hands and
# a flop from the command line.
set -euo pipefail
source "$(dirname "$0")/setup-env.sh"
corvu_setup
cd "$corvu_root"
echo "== building and installing corvu into .venv"
python -m pip install -q --no-build-isolation .
echo "== python -m corvu deal --seed 2026 --hands 3 --cards 2"
python -m corvu deal --seed 2026 --hands 3 --cards 2
