import json

import pytest

import corvu


@pytest.fixture
def run(cli):
    return lambda *args: cli("eval", *args)


def fields(stdout):
    return dict(line.split(":", 1) for line in stdout.splitlines())


@pytest.mark.parametrize(
    ("args", "category", "description", "best", "strength", "hand_class"),
    [
        (["AsKsQsJsTs"], "Straight flush", "Royal flush", "As Ks Qs Js Ts", "0x9E0000", None),
        (
            ["As", "Ks", "Qs", "Js", "Ts", "2d", "3c"],
            "Straight flush",
            "Royal flush",
            "As Ks Qs Js Ts",
            "0x9E0000",
            None,
        ),
        (["AcAdAh", "KsKc"], "Full house", "Full house, aces full of kings", "Ah Ad Ac Ks Kc", "0x7ED000", None),
        (["7c5d4h3s2c"], "High card", "High card, seven, five, four, three, two", "7c 5d 4h 3s 2c", "0x175432", None),
        (
            ["--board", "Ts9s2d", "--hole", "AsKsQsJs", "--game", "plo"],
            "High card",
            "High card, ace, king, ten, nine, two",
            "As Ks Ts 9s 2d",
            "0x1EDA92",
            {
                "made": "overcards",
                "draws": ["flush draw", "nut flush draw", "wrap"],
                "nuts": False,
                "straight_outs": 13,
            },
        ),
        (
            ["--board", "Ts9s2s", "--hole", "AsKs"],
            "Flush",
            "Flush, ace, king, ten, nine, two",
            "As Ks Ts 9s 2s",
            "0x6EDA92",
            {"made": "flush", "draws": [], "nuts": None, "straight_outs": None},
        ),
    ],
)
def test_evaluates(run, args, category, description, best, strength, hand_class):
    out = run(*args)
    assert out.returncode == 0, out.stderr
    shown = {k: v.strip() for k, v in fields(out.stdout).items()}
    assert shown.pop("class", None) == (None if hand_class is None else str(corvu.HandClass(**hand_class)))
    assert shown == {
        "category": category,
        "description": description,
        "best": best,
        "strength": strength,
    }
    document = json.loads(run(*args, "--json").stdout)
    expected = {"category": category, "name": description, "strength": int(strength, 16), "best": best.split()}
    assert document == (expected if hand_class is None else {**expected, "class": hand_class})


def test_judge_prints_every_hand_and_the_winners(run):
    out = run("--board", "Ts9s2d", "--judge", "AhKh", "QsQd", "Tc9c")
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0].split() == [
        "hand",
        "1:",
        "Ah",
        "Kh",
        *["High", "card,", "ace,", "king,", "ten,", "nine,", "two"],
        "0x1EDA92",
        *["overcards;", "backdoor", "straight", "draw"],
    ]
    assert lines[2].startswith("hand 3: Tc 9c")
    assert "Two pair, tens and nines, two kicker" in lines[2]
    assert lines[2].endswith("0x3A9200  top two pair")
    assert lines[-1] == "winner: hand 3"
    tie = run("--board", "AsKdQhJcTs", "--judge", "2c3d", "4c5d")
    assert tie.stdout.splitlines()[-1] == "winners (tie): hand 1, hand 2"
    omaha = run("--board", "Ts9s2h", "--judge", "AsKsQsJs", "2c2d7h8h", "--game", "plo")
    assert omaha.stdout.splitlines()[-1] == "winner: hand 2"
    document = json.loads(run("--board", "AsKdQhJcTs", "--judge", "2c3d", "4c5d", "--json").stdout)
    assert document["winners"] == [1, 2]
    assert [hand["cards"] for hand in document["hands"]] == ["3d 2c", "5d 4c"]
    assert [hand["class"]["made"] for hand in document["hands"]] == ["nothing", "nothing"]  # the board plays
