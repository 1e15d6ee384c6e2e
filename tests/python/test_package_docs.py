"""The corvu package documents itself: every example runs, every public name has one, and mypy --strict passes
on the whole package, command line and sub-packages included."""

import ast
import doctest
import importlib
import inspect
import os
import pkgutil
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import corvu

PACKAGE = Path(corvu.__file__).parent
SOURCE = Path(__file__).resolve().parents[2]  # the checkout, whose corvu/ the type checks read
# Every Python module of the package and its sub-packages (__main__ would run the command line).
MODULES = sorted(
    name.removeprefix("corvu.")
    for _, name, _ in pkgutil.walk_packages([str(PACKAGE)], "corvu.")
    if name not in ("corvu.__main__", "corvu._native")
)


def examples(module):
    """Every example written in a module, including those of classes that carry the package's name."""
    finder = doctest.DocTestFinder()
    tests = finder.find(module, module.__name__)
    # Classes written in this module (named tuples have no method of their own to tell by).
    written = {node.name for node in ast.walk(ast.parse(inspect.getsource(module))) if isinstance(node, ast.ClassDef)}
    for name, value in vars(module).items():
        rehomed = inspect.isclass(value) and value.__module__ == "corvu"
        if rehomed and name in written:
            tests += finder.find(value, f"{module.__name__}.{name}", module=False, globs=dict(vars(module)))
    return tests


@pytest.mark.parametrize("name", MODULES)
def test_docstring_examples_run(name):
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for test in examples(importlib.import_module(f"corvu.{name}")):
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0


def test_examples_of_methods_are_found():
    names = {test.name for test in examples(importlib.import_module("corvu._range")) if test.examples}
    assert {"corvu._range.Range", "corvu._range.Range.grid", "corvu._range.Range.total_weight"} <= names


@pytest.mark.parametrize("name", corvu.__all__)
def test_every_public_name_has_an_example(name):
    value = getattr(corvu, name)
    if inspect.getmodule(value) is None or not inspect.getmodule(value).__name__.startswith("corvu"):
        pytest.skip("defined by _corvu or a type alias")
    assert ">>> " in (value.__doc__ or ""), f"corvu.{name} has no example"


def test_package_passes_mypy_strict():
    if shutil.which("mypy", path=os.path.dirname(sys.executable)) is None:
        pytest.skip("mypy not installed")
    out = subprocess.run(
        [sys.executable, "-m", "mypy", "--no-incremental", "--strict", "corvu"],
        capture_output=True,
        text=True,
        cwd=SOURCE,
    )
    assert out.returncode == 0, out.stdout


def test_a_user_program_type_checks(tmp_path):
    if shutil.which("mypy", path=os.path.dirname(sys.executable)) is None:
        pytest.skip("mypy not installed")
    good = tmp_path / "uses_corvu.py"
    good.write_text(
        "import corvu\n"
        "hand: corvu.Hand = corvu.evaluate('AhKh', 'QhJhTh')\n"
        "share: float = corvu.equity('AhKh', 'QQ+', board='Ts9s2d').equity[0]\n"
        "winners: list[int] = corvu.showdown(['AhKh', 'QsQd'], 'Ts9s2d')\n"
        "weight: float = corvu.Range('QQ+')['QQ']\n"
    )
    bad = tmp_path / "misuses_corvu.py"
    bad.write_text("import corvu\nname: int = corvu.evaluate('AhKhQhJhTh').name\n")
    mypy = [sys.executable, "-m", "mypy", "--no-incremental", "--strict"]
    env = {**os.environ, "MYPYPATH": str(SOURCE)}
    assert subprocess.run([*mypy, str(good)], capture_output=True, text=True, env=env).returncode == 0
    assert subprocess.run([*mypy, str(bad)], capture_output=True, text=True, env=env).returncode == 1
