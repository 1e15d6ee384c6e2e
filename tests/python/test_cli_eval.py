import pytest


@pytest.fixture
def run(cli):
    return lambda *args: cli("eval", *args)


def fields(stdout):
    return dict(line.split(":", 1) for line in stdout.splitlines())


@pytest.mark.parametrize(
    "args, category, description, strength",
    [
        (["AsKsQsJsTs"], "Straight Flush", "Straight Flush [14]", "0x9E0000"),
        (["As", "Ks", "Qs", "Js", "Ts", "2d", "3c"], "Straight Flush", "Straight Flush [14]", "0x9E0000"),
        (["AcAdAh", "KsKc"], "Full House", "Full House [14 13]", "0x7ED000"),
        (["7c5d4h3s2c"], "High Card", "High Card [7 5 4 3 2]", "0x175432"),
        (
            ["--board", "Ts9s2d", "--hole", "AsKsQsJs", "--game", "plo"],
            "High Card",
            "High Card [14 13 10 9 2]",
            "0x1EDA92",
        ),
        (["--board", "Ts9s2s", "--hole", "AsKs"], "Flush", "Flush [14 13 10 9 2]", "0x6EDA92"),
    ],
)
def test_evaluates(run, args, category, description, strength):
    out = run(*args)
    assert out.returncode == 0, out.stderr
    assert {k: v.strip() for k, v in fields(out.stdout).items()} == {
        "category": category,
        "description": description,
        "strength": strength,
    }


def test_judge_prints_every_hand_and_the_winners(run):
    out = run("--board", "Ts9s2d", "--judge", "AhKh", "QsQd", "Tc9c")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0].split() == ["hand", "1:", "Ah", "Kh", "High", "Card", "[14", "13", "10", "9", "2]", "0x1EDA92"]
    assert lines[2].startswith("hand 3: Tc 9c") and "Two Pair [10 9 2]" in lines[2]
    assert lines[-1] == "winner: hand 3"
    tie = run("--board", "AsKdQhJcTs", "--judge", "2c3d", "4c5d")
    assert tie.stdout.splitlines()[-1] == "winners (tie): hand 1, hand 2"
    omaha = run("--board", "Ts9s2h", "--judge", "AsKsQsJs", "2c2d7h8h", "--game", "plo")
    assert omaha.stdout.splitlines()[-1] == "winner: hand 2"
