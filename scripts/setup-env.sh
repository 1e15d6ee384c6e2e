# Sourced by the other scripts: makes sure the machine has what corvu builds
# with (Debian packages, a Python 3.13 virtual environment in .venv with the
# pinned tools) and puts .venv/bin first on PATH. Does nothing that is already
# done, so it is cheap to run again.

corvu_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# corvu_need_apt [--no-recommends] PACKAGE...: installs the packages not yet installed.
corvu_need_apt() {
  local options=()
  if [ "${1:-}" = --no-recommends ]; then
    options+=(--no-install-recommends)
    shift
  fi
  local missing=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
}

# Prints the path of a working CPython 3.13, or nothing.
corvu_find_python313() {
  local candidates=(python3.13)
  if command -v pyenv >/dev/null 2>&1; then
    candidates+=("$(pyenv root)"/versions/3.13*/bin/python3.13)
  fi
  candidates+=("$HOME"/.pyenv/versions/3.13*/bin/python3.13 /usr/local/bin/python3.13 /usr/bin/python3.13)
  for py in "${candidates[@]}"; do
    if "$py" -c 'import sys; assert sys.version_info[:2] == (3, 13)' >/dev/null 2>&1; then
      command -v "$py" || echo "$py"
      return 0
    fi
  done
}

corvu_setup() {
  corvu_need_apt g++ make binutils libgtest-dev libbenchmark-dev clang-format
  # The page's tests drive Chromium; a font so that it draws text.
  corvu_need_apt --no-recommends chromium chromium-driver fonts-liberation
  local venv="$corvu_root/.venv"
  if ! "$venv/bin/python" -c 'import sys; assert sys.version_info[:2] == (3, 13)' >/dev/null 2>&1; then
    local py
    py=$(corvu_find_python313)
    if [ -z "$py" ]; then
      corvu_need_apt python3.13 python3.13-venv python3.13-dev || true
      py=$(corvu_find_python313)
    fi
    if [ -z "$py" ]; then
      echo "corvu needs CPython 3.13 (python3.13 on PATH or under pyenv); none was found" >&2
      return 1
    fi
    echo "== creating .venv with $py"
    rm -rf "$venv"
    "$py" -m venv "$venv"
  fi
  local stamp="$venv/.corvu-requirements"
  if ! cmp -s "$corvu_root/requirements-dev.txt" "$stamp"; then
    echo "== installing Python tools into .venv"
    "$venv/bin/python" -m pip install -q --upgrade pip
    "$venv/bin/python" -m pip install -q -r "$corvu_root/requirements-dev.txt"
    cp "$corvu_root/requirements-dev.txt" "$stamp"
  fi
  export PATH="$venv/bin:$PATH"
}
