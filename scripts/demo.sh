#!/usr/bin/env bash
# Sets everything up on a fresh machine (apt packages, a 3.13 venv, the corvu
# package built and installed into it with its web extra), then computes
# Hold'em equities from the command line; `python -P -m corvu serve --open`
# then gives the page.
set -euo pipefail
source "$(dirname "$0")/setup-env.sh"
corvu_setup
cd "$corvu_root"
echo "== building and installing corvu into .venv"
python -m pip install -q --no-build-isolation ".[web]"
# -P (safe path): the installed package, with its compiled helpers, rather than the sources in corvu/.
echo "== python -P -m corvu equity AhKh QsQd"
python -P -m corvu equity AhKh QsQd
echo "== python -P -m corvu equity AsAd KhKd QcQs --board 2c7d9h"
python -P -m corvu equity AsAd KhKd QcQs --board 2c7d9h
echo "== for the page: .venv/bin/python -P -m corvu serve --open"
