import pytest

import corvu


def test_counts_and_total_weight(cli):
    out = cli("range", "AA:0.5, KK")
    assert out.returncode == 0, out.stderr
    assert out.stdout == "12 combos, total weight 9.0\n"
    assert cli("range", "AA**", "--game", "plo").stdout == "6961 combos, total weight 6961.0\n"
    assert cli("range", "").stdout == "0 combos, total weight 0.0\n"


def test_list_prints_every_combo_with_its_weight(cli):
    out = cli("range", "AA:0.5, AsKs", "--list")
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == [
        "7 combos, total weight 4.0",
        "AdAc 0.5",
        "AhAc 0.5",
        "AhAd 0.5",
        "AsAc 0.5",
        "AsAd 0.5",
        "AsAh 0.5",
        "AsKs 1.0",
    ]
    plo = cli("range", "AsAdKhKc:0.25", "--game", "plo", "--list").stdout.splitlines()
    assert plo == ["1 combos, total weight 0.25", "AsAdKhKc 0.25"]


def test_top_fraction(cli):
    out = cli("range", "--top", "0.05")
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == ["8 classes: AA KK QQ JJ TT 99 88 AKs", "46 combos, total weight 46.0"]
    listed = cli("range", "--top", "0.15", "--list").stdout.splitlines()
    assert listed[0].startswith("25 classes: AA KK QQ")
    assert listed[1] == "166 combos, total weight 166.0"
    assert len(listed) == 2 + 166
    assert all(line.endswith(" 1.0") for line in listed[2:])
    assert cli("range", "--top", "0.001").stdout.splitlines() == ["0 classes:", "0 combos, total weight 0.0"]


@pytest.mark.parametrize("game", ["plo", "plo5", "plo8"])
def test_top_share_of_omaha_hands(cli, game):
    out = cli("range", "--top", "0.02", "--game", game)
    assert out.returncode == 0, out.stderr
    top = corvu.Range("2%", game)
    assert out.stdout.splitlines() == [f"{len(top)} combos, total weight {top.total_weight!r}"]
