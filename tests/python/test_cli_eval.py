import json

import pytest


@pytest.fixture
def run(cli):
    return lambda *args: cli("eval", *args)


def fields(stdout):
    return dict(line.split(":", 1) for line in stdout.splitlines())


@pytest.mark.parametrize(
    "args, category, description, best, strength",
    [
        (["AsKsQsJsTs"], "Straight flush", "Royal flush", "As Ks Qs Js Ts", "0x9E0000"),
        (["As", "Ks", "Qs", "Js", "Ts", "2d", "3c"], "Straight flush", "Royal flush", "As Ks Qs Js Ts", "0x9E0000"),
        (["AcAdAh", "KsKc"], "Full house", "Full house, aces full of kings", "Ah Ad Ac Ks Kc", "0x7ED000"),
        (["7c5d4h3s2c"], "High card", "High card, seven, five, four, three, two", "7c 5d 4h 3s 2c", "0x175432"),
        (
            ["--board", "Ts9s2d", "--hole", "AsKsQsJs", "--game", "plo"],
            "High card",
            "High card, ace, king, ten, nine, two",
            "As Ks Ts 9s 2d",
            "0x1EDA92",
        ),
        (
            ["--board", "Ts9s2s", "--hole", "AsKs"],
            "Flush",
            "Flush, ace, king, ten, nine, two",
            "As Ks Ts 9s 2s",
            "0x6EDA92",
        ),
    ],
)
def test_evaluates(run, args, category, description, best, strength):
    out = run(*args)
    assert out.returncode == 0, out.stderr
    assert {k: v.strip() for k, v in fields(out.stdout).items()} == {
        "category": category,
        "description": description,
        "best": best,
        "strength": strength,
    }
    document = json.loads(run(*args, "--json").stdout)
    assert document == {"category": category, "name": description, "strength": int(strength, 16), "best": best.split()}


def test_judge_prints_every_hand_and_the_winners(run):
    out = run("--board", "Ts9s2d", "--judge", "AhKh", "QsQd", "Tc9c")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0].split() == ["hand", "1:", "Ah", "Kh", *"High card, ace, king, ten, nine, two".split(), "0x1EDA92"]
    assert lines[2].startswith("hand 3: Tc 9c") and "Two pair, tens and nines, two kicker" in lines[2]
    assert lines[-1] == "winner: hand 3"
    tie = run("--board", "AsKdQhJcTs", "--judge", "2c3d", "4c5d")
    assert tie.stdout.splitlines()[-1] == "winners (tie): hand 1, hand 2"
    omaha = run("--board", "Ts9s2h", "--judge", "AsKsQsJs", "2c2d7h8h", "--game", "plo")
    assert omaha.stdout.splitlines()[-1] == "winner: hand 2"
    document = json.loads(run("--board", "AsKdQhJcTs", "--judge", "2c3d", "4c5d", "--json").stdout)
    assert document["winners"] == [1, 2] and [hand["cards"] for hand in document["hands"]] == ["3d 2c", "5d 4c"]
