import doctest
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

README = Path(__file__).resolve().parents[2] / "README.md"


def test_python_example_runs_as_written():
    blocks = re.findall(r"```python\n(.*?)```", README.read_text(), re.S)
    assert blocks
    for code in blocks:
        out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
        assert out.returncode == 0, out.stderr
        assert "[<Card 8d>, <Card 8h>]" in out.stdout


def test_package_examples_print_what_they_show():
    blocks = re.findall(r"```pycon\n(.*?)```", README.read_text(), re.S)
    assert blocks
    parser, runner = doctest.DocTestParser(), doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for number, text in enumerate(blocks):
        runner.run(parser.get_doctest(text, {}, f"README block {number}", str(README), 0))
    assert runner.summarize(verbose=False).failed == 0


def test_c_example_compiles_and_runs(tmp_path):
    root = README.parent
    library = root / "build" / "release" / "libcorvu.a"
    cc = shutil.which("cc")
    if cc is None or not library.exists():
        pytest.skip("needs cc and build/release/libcorvu.a (scripts/test.sh builds it)")
    code = re.findall(r"```c\n(.*?)```", README.read_text(), re.S)[0]
    (tmp_path / "app.c").write_text(code)
    subprocess.run(
        [
            cc,
            "-std=c11",
            "-Wall",
            "-Wextra",
            f"-I{root / 'include'}",
            "app.c",
            str(library),
            "-lstdc++",
            "-lm",
            "-pthread",
            "-o",
            "app",
        ],
        cwd=tmp_path,
        check=True,
    )
    out = subprocess.run([str(tmp_path / "app")], capture_output=True, text=True, check=True)
    assert out.stdout.startswith("8d 8h 2d Qs Ad")
    assert "error: Invalid rank char" in out.stdout


def test_pictures_exist_and_stay_small():
    pictures = re.findall(r"!\[[^\]]*\]\(([^)]+)\)", README.read_text())
    assert pictures, "the README shows the page"
    for name in pictures:
        picture = README.parent / name
        assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", name
        assert picture.stat().st_size < 200 * 1024, f"{name} is over 200 KB"
