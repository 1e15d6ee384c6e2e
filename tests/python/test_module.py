import importlib.metadata
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import _corvu
import corvu
from corvu import _native

ROOT = Path(__file__).resolve().parents[2]
SUBMODULES = {
    "card": "Card primitives",
    "deck": "Deck operations",
    "simulation": "Equity simulation",
    "eval": "Hand evaluation",
    "range": "Range parsing",
    "utils": "Mask utilities",
    "canonicalize": "Suit canonicalization",
}


def test_one_version_everywhere():
    # project(VERSION) in CMakeLists.txt is the only place the version is written.
    declared = re.search(r"project\(corvu VERSION ([0-9]+\.[0-9]+\.[0-9]+)", (ROOT / "CMakeLists.txt").read_text())
    assert declared is not None
    assert _corvu.__version__ == declared[1]
    assert corvu.__version__ == declared[1]
    assert importlib.metadata.version("corvu") == declared[1]


def test_module_attributes_and_layout():
    assert "corvu" in _corvu.__doc__
    assert "experimental python binding" in _corvu.__doc__.lower()
    registered = [name for name, value in vars(_corvu).items() if type(value) is type(_corvu)]
    assert registered == list(SUBMODULES)
    for name, doc in SUBMODULES.items():
        submodule = getattr(_corvu, name)
        assert submodule.__name__ == f"_corvu.{name}"
        assert submodule.__doc__ == doc


def test_game_type():
    game = _corvu.simulation.GameType
    assert (int(game.Holdem), int(game.Plo)) == (0, 1)
    assert game.Plo.name == "Plo"
    assert not hasattr(_corvu.simulation, "Holdem")


@pytest.mark.parametrize("module", [_corvu, _native], ids=["_corvu", "_native"])
def test_only_the_init_function_is_exported(module):
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm not available")
    out = subprocess.run([nm, "-D", "--defined-only", module.__file__], capture_output=True, text=True, check=True)
    exported = [line.split()[-1] for line in out.stdout.splitlines() if line.strip()]
    assert exported == [f"PyInit_{module.__name__.rpartition('.')[2]}"]


def test_native_module_counts_canonical_situations():
    assert _native.canonical_situation_count(3) == len(_corvu.canonicalize.generate_canonical_situations(3))
    with pytest.raises(ValueError, match="board_size must be 3"):
        _native.canonical_situation_count(6)
    with pytest.raises(OverflowError, match=r"canonical_situation_count: board_size must be in \["):
        _native.canonical_situation_count(2**40)


def _other_pythons():
    """Python 3.10 to 3.12 interpreters on PATH or under pyenv, if any."""
    found = {shutil.which(f"python3.{minor}") for minor in (10, 11, 12)} - {None}
    pyenv = Path.home() / ".pyenv" / "versions"
    found.update(str(p) for p in pyenv.glob("3.1[0-2]*/bin/python3.1[0-2]") if os.access(p, os.X_OK))
    return sorted(found)


@pytest.mark.skipif(not _other_pythons(), reason="no other Python 3 version installed")
def test_import_under_another_python_fails_with_import_error(tmp_path):
    # Copied under a plain name so that the other interpreter's import system
    # does find the file and the module's own version check is what refuses it.
    shutil.copy(_corvu.__file__, tmp_path / "_corvu.so")
    python = _other_pythons()[-1]
    probe = "try:\n import _corvu\nexcept ImportError as e:\n print('ImportError', e)\n"
    out = subprocess.run([python, "-c", probe], cwd=tmp_path, capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    assert out.stdout.startswith("ImportError"), out.stdout


def test_stubs_match_the_module(tmp_path):
    stubgen = pytest.importorskip("pybind11_stubgen")
    del stubgen
    subprocess.run(
        [sys.executable, "-m", "pybind11_stubgen", "_corvu", "--output-dir", str(tmp_path), "--exit-code"],
        check=True,
        capture_output=True,
    )
    generated = tmp_path / "_corvu"
    committed = ROOT / "stubs" / "_corvu-stubs"
    names = sorted(p.name for p in generated.glob("*.pyi"))
    assert names == sorted(p.name for p in committed.glob("*.pyi")), "run scripts/update-stubs.sh"
    for name in names:
        assert (generated / name).read_text() == (committed / name).read_text(), (
            f"{name} is out of date: run scripts/update-stubs.sh"
        )


def test_installed_stubs_type_check(tmp_path):
    if shutil.which("mypy", path=os.path.dirname(sys.executable)) is None:
        pytest.skip("mypy not installed")
    program = tmp_path / "uses_corvu.py"
    program.write_text(
        "from _corvu.card import Card\n"
        "from _corvu.deck import Deck\n"
        "deck = Deck()\n"
        "deck.shuffle(42)\n"
        "cards: list[Card] = deck.deal(2)\n"
        "total: int = deck.size() + cards[0].rank\n"
    )
    bad = tmp_path / "misuses_corvu.py"
    bad.write_text("from _corvu.deck import Deck\nDeck().deal('two')\n")
    mypy = [sys.executable, "-m", "mypy", "--no-incremental", "--strict"]
    assert subprocess.run([*mypy, str(program)], capture_output=True, text=True).returncode == 0
    assert subprocess.run([*mypy, str(bad)], capture_output=True, text=True).returncode == 1
