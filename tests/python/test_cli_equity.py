import pytest


@pytest.fixture
def run(cli):
    return lambda *args: cli("equity", *args)


def test_exact_preflop_table(run):
    out = run("AhKh", "QsQd")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0].split() == ["hand", "win", "%", "tie", "%", "equity", "%", "std", "err", "%"]
    assert lines[1].split()[0] == "AhKh" and lines[1].split()[3] == "46.214"
    assert lines[2].split()[0] == "QsQd" and lines[2].split()[3] == "53.786"
    assert lines[3] == "trials: 1712304 (exact enumeration); split pots: 0.393 %"


def test_seeded_monte_carlo_omaha_with_board_repeats(run):
    args = ["AsKsQh2d", "JcTc9d8d", "--game", "plo", "--board", "Js9s2c", "--iterations", "500", "--seed", "7"]
    first, second = run(*args), run(*args, "--threads", "2")
    assert first.returncode == 0, first.stderr
    assert first.stdout == second.stdout
    assert "trials: 500 (Monte Carlo)" in first.stdout
