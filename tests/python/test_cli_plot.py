"""`--plot FILE.png` on equity, range-equity and breakdown: the PNG the package's
plot() draws, written to that one file, and one clear line when it cannot be."""

import io
import sys

import pytest

import corvu

pytest.importorskip("matplotlib", reason="the plot extra (matplotlib) is not installed")

FLOP = "Ts9s2d"
OMAHA = ("AsAhKsKh,AdAcKdKc", "QsQhJsJh,QdQcJdJc")


def png(axes):
    """The PNG of the figure that axes (or a pair of them) are drawn on, as the command writes it."""
    import matplotlib.pyplot as plt

    figure = (axes[0] if isinstance(axes, tuple) else axes).figure
    out = io.BytesIO()
    figure.savefig(out, format="png")
    plt.close(figure)
    return out.getvalue()


@pytest.mark.parametrize(
    ("args", "package"),
    [
        (
            ["equity", "AhKh", "QQ+,AKs", "--board", FLOP],
            lambda: corvu.equity("AhKh", "QQ+,AKs", board=FLOP, iterations=0).plot(),
        ),
        (
            ["equity", "AhKh", "QQ+", "JJ-99", "--iterations", "20000", "--seed", "4"],
            lambda: corvu.equity("AhKh", "QQ+", "JJ-99", iterations=20_000, seed=4).plot(),
        ),
        (
            ["range-equity", "QQ+,AKs", "JJ-88,AQs+", "--board", FLOP],
            lambda: corvu.range_equity("QQ+,AKs", "JJ-88,AQs+", FLOP, iterations=0).plot(),
        ),
        (
            ["range-equity", "QQ+,AKs", "JJ-88,AQs+", "--board", FLOP, "--aggregate"],
            lambda: corvu.equity("QQ+,AKs", "JJ-88,AQs+", board=FLOP, iterations=0).plot(),
        ),
        (
            ["range-equity", *OMAHA, "--board", FLOP, "--game", "plo"],
            lambda: corvu.range_equity(*OMAHA, FLOP, game="plo", iterations=0).plot(kind="distribution"),
        ),
        (
            ["breakdown", "QQ+,AK,KQs,JTs", "--board", "KsTd2c", "--villain", "JJ,TT,AQs"],
            lambda: corvu.breakdown("QQ+,AK,KQs,JTs", "KsTd2c", villain="JJ,TT,AQs", iterations=0).plot(),
        ),
        (
            ["breakdown", "AA**,KKQQ", "--board", "Ts9h2d", "--game", "plo", "--json"],
            lambda: corvu.breakdown("AA**,KKQQ", "Ts9h2d", game="plo", iterations=0).plot(),
        ),
    ],
    ids=["equity", "equity-sampled", "range-equity", "aggregate", "range-equity-plo", "breakdown", "breakdown-plo"],
)
def test_plot_writes_the_packages_figure(cli, tmp_path, args, package):
    without = cli(*args)
    target = tmp_path / "figure.png"
    out = cli(*args, "--plot", str(target))
    assert out.returncode == 0, out.stderr
    assert out.stdout == without.stdout  # the figure comes on top of the usual output
    written = target.read_bytes()
    assert written.startswith(b"\x89PNG\r\n\x1a\n")
    assert written == png(package())


def test_the_path_is_only_a_file_to_write(cli, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    name = "a b;$(touch pwned)|`id`.png"
    out = cli("equity", "AhKh", "QsQd", "--board", FLOP, "--plot", name)
    assert out.returncode == 0, out.stderr
    assert sorted(path.name for path in tmp_path.iterdir()) == [name]
    assert (tmp_path / name).read_bytes().startswith(b"\x89PNG")


@pytest.mark.parametrize(
    ("where", "message"),
    [
        ("missing/figure.png", "cannot write the figure: No such file or directory"),
        ("folder.png", "cannot write the figure: Is a directory"),
        ("figure.svg", "the figure is a PNG image; name the file *.png"),
    ],
    ids=["no-folder", "a-folder", "not-png"],
)
@pytest.mark.parametrize("command", ["equity", "range-equity", "breakdown"])
def test_a_file_that_cannot_be_written_is_one_line_and_status_2(cli, tmp_path, monkeypatch, where, message, command):
    (tmp_path / "folder.png").mkdir()
    ran = []
    for name in ("equity", "range_equity", "breakdown"):  # refused before any work
        monkeypatch.setattr(corvu, name, lambda *args, **kwargs: ran.append(args))
    path = str(tmp_path / where)
    args = {
        "equity": ["equity", "AhKh", "QsQd", "--board", FLOP],
        "range-equity": ["range-equity", "QQ+", "JJ", "--board", FLOP],
        "breakdown": ["breakdown", "QQ+,AK", "--board", FLOP],
    }[command]
    out = cli(*args, "--plot", path)
    assert out.returncode == 2
    assert out.stdout == ""
    assert out.stderr == f"corvu {command}: --plot {path!r}: {message}\n"
    assert ran == []


def test_a_write_that_fails_after_the_calculation_is_one_line_and_status_2(cli, tmp_path, monkeypatch):
    from corvu.cli import arguments

    def refused(path, mode):
        raise PermissionError(13, "Permission denied", path)

    monkeypatch.setattr(arguments, "open", refused, raising=False)
    path = str(tmp_path / "figure.png")
    out = cli("breakdown", "QQ+,AK", "--board", FLOP, "--plot", path)
    assert out.returncode == 2
    assert out.stdout == ""
    assert out.stderr == f"corvu breakdown: --plot {path!r}: cannot write the figure: Permission denied\n"


@pytest.mark.parametrize("command", ["equity", "range-equity", "breakdown"])
def test_without_matplotlib_plot_is_refused_before_any_work(cli, tmp_path, monkeypatch, command):
    for name in [name for name in sys.modules if name == "matplotlib" or name.startswith("matplotlib.")]:
        monkeypatch.setitem(sys.modules, name, None)
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    ran = []
    monkeypatch.setattr(corvu, "equity", lambda *a, **k: ran.append(a))
    monkeypatch.setattr(corvu, "range_equity", lambda *a, **k: ran.append(a))
    monkeypatch.setattr(corvu, "breakdown", lambda *a, **k: ran.append(a))
    args = {
        "equity": ["equity", "AhKh", "QsQd"],
        "range-equity": ["range-equity", "QQ+", "JJ"],
        "breakdown": ["breakdown", "QQ+,AK", "--board", FLOP],
    }[command]
    target = tmp_path / "figure.png"
    out = cli(*args, "--plot", str(target))
    assert out.returncode == 2
    assert out.stderr == f"corvu {command}: --plot needs matplotlib: pip install 'corvu[plot]'\n"
    assert ran == []
    assert not target.exists()
