#!/usr/bin/env bash
# Sets everything up on a fresh machine (apt packages, a 3.13 venv, the corvu
# package built and installed into it with its web extra), then computes
# Hold'em equities from the command line; `python -m corvu serve --open` then
# gives the page.
set -euo pipefail
source "$(dirname "$0")/setup-env.sh"
corvu_setup
cd "$corvu_root"
echo "== building and installing corvu into .venv"
python -m pip install -q --no-build-isolation ".[web]"
echo "== python -m corvu equity AhKh QsQd"
python -m corvu equity AhKh QsQd
echo "== python -m corvu equity AsAd KhKd QcQs --board 2c7d9h"
python -m corvu equity AsAd KhKd QcQs --board 2c7d9h
echo "== for the page: .venv/bin/python -m corvu serve --open"
