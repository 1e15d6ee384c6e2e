"""Ranges of PLO5, PLO6, PLO8 and Big O through the package and the command line."""

import itertools
import json
import math

import pytest

import corvu
from corvu._game import game_type, hole_count

RIVER = "Ts 8c 7h 3d 2h"


def test_range_text_of_every_omaha_variant():
    cases = [
        ("AA***", "plo5", 6 * math.comb(48, 3) + 4 * math.comb(48, 2) + 48),
        ("AA***", "bigo", 6 * math.comb(48, 3) + 4 * math.comb(48, 2) + 48),
        ("AAKK**ds", "plo6", None),
        ("A2**", "plo8", math.comb(52, 4) - 2 * math.comb(48, 4) + math.comb(44, 4)),
    ]
    for text, game, count in cases:
        found = corvu.Range(text, game=game)
        assert found.game == game_type(game)
        if count is not None:
            assert len(found) == count, text
        assert repr(found) == f"Range({text!r}, game={game!r})"
        assert all(corvu.mask(combo).bit_count() == hole_count(game_type(game)) for combo, _ in found)


def test_shares_random_and_refusals():
    top = corvu.Range("10%", game="plo5")
    assert abs(len(top) / math.comb(52, 5) - 0.10) < 0.01
    assert len(corvu.Range("random", game="bigo")) == math.comb(52, 5)
    with pytest.raises(ValueError, match='PLO6 range item "random": every PLO6 hand'):
        corvu.Range("random", game="plo6")
    with pytest.raises(ValueError, match=r'PLO5 range item "AA\*\*": "AA\*\*" has 4 rank symbol\(s\)'):
        corvu.Range("AA**", game="plo5")


def _pair_equity(hero, villain, board, game):
    """Expected pot share over every pair of combos, each pair's from the hands engine."""
    total = weight = 0.0
    for (h, wh), (v, wv) in itertools.product(hero, villain):
        if corvu.mask(h) & corvu.mask(v):
            continue
        total += wh * wv * corvu.equity(h, v, board=board, game=game).equity[0]
        weight += wh * wv
    return total / weight


@pytest.mark.parametrize(
    ("game", "hero", "villain", "board"),
    [
        ("plo5", "AsAdKhQc9s,JhJd9c6c4d", "Js9h8d5c2c:0.5,7c7d6s5s4h", RIVER),
        ("plo8", "As2sKhQd,Ah3h4c5c", "AcAd2d3c,8s7s6d5d:0.5", "Kc 9d 4h 3s"),
    ],
)
def test_range_equity_matches_the_hands_engine(game, hero, villain, board):
    expected = _pair_equity(corvu.Range(hero, game=game), corvu.Range(villain, game=game), board, game)
    result = corvu.range_equity(hero, villain, board=board, game=game)
    assert result.exact
    assert result.hero_equity == pytest.approx(expected, abs=1e-12)
    assert len(result.hero) == 2
    two = corvu.equity(hero, villain, board=board, game=game)
    assert two.equity[0] == pytest.approx(expected, abs=1e-12)
    assert sum(two.equity) == pytest.approx(1.0)
    if game == "plo8":
        assert two.win_high is not None
        assert two.win_low is not None
        assert two.scoop is not None


def test_wide_ranges_are_sampled_for_the_aggregate():
    result = corvu.range_equity("AA***", "KK***", board="Ks 7d 2c", game="plo5", iterations=20000, seed=5)
    assert not result.exact
    assert result.hero == []
    assert result.villain == []
    assert 0 < result.std_error < 0.01
    again = corvu.range_equity("AA***", "KK***", board="Ks 7d 2c", game="plo5", iterations=20000, seed=5, threads=2)
    assert again.hero_equity == result.hero_equity
    three = corvu.equity("AA**", "A2**", "KKQQ", board="9c 7d 3h", game="plo8", iterations=20000, seed=5)
    assert sum(three.equity) == pytest.approx(1.0)
    assert all(0 <= low <= 1 for low in three.win_low)


def test_command_line_range_equity_and_top(cli):
    out = cli("range-equity", "AAKK*", "QQJJ8", "--board", "Ts9s2d", "--game", "plo5", "--top", "1")
    assert out.returncode == 0, out.stderr
    assert "exact" in out.stdout
    assert "best hero combos:" in out.stdout
    args = ["range-equity", "AA***", "KK***", "--board", "Ts9s2d", "--game", "plo5", "--iterations", "20000"]
    out = cli(*args, "--seed", "1")
    assert out.returncode == 0, out.stderr
    assert "sampled deals" in out.stdout
    out = cli(*args[:-4], "--game", "bigo", "--aggregate", "--iterations", "20000", "--seed", "1")
    assert out.returncode == 0, out.stderr
    assert "scoop" in out.stdout.splitlines()[0]
    args = ["equity", "A2**ds", "KK**", "--board", "Ts9s2d", "--game", "plo8", "--iterations", "20000", "--seed", "1"]
    out = cli(*args, "--json")
    assert out.returncode == 0, out.stderr
    hero = json.loads(out.stdout)["players"][0]
    assert hero["win_low"] > 0
    assert hero["scoop"] == hero["win"]
    out = cli("range", "--top", "5%", "--game", "bigo")
    assert out.returncode == 0, out.stderr
    combos = int(out.stdout.split()[0])
    assert abs(combos / math.comb(52, 5) - 0.05) < 0.01


def test_a_rare_deal_is_found_and_an_impossible_one_refused():
    # Player 1 avoids player 2's aces only with a hand drawn once in 100,000 tries: the sampler redraws until it
    # comes (a search first proved it exists) instead of giving up.
    rare = corvu.equity("AsAhAdAc:1,2c3c4c5c:0.00001", "AsKsQsJs", "7h7d8h8d", game="plo8", iterations=20, seed=1)
    assert (rare.trials, rare.exact) == (20, False)
    assert sum(rare.equity) == pytest.approx(1.0)
    with pytest.raises(ValueError, match="no deal gives every player a hand"):
        corvu.equity("AsAhAdAc,AsAhAdKc", "AsKsQsJs", "7h7d8h8d", game="plo8", iterations=20, seed=1)
