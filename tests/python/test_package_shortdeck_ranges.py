"""Short-deck ranges through the package and the command line."""

import itertools

import pytest

import corvu
from corvu._game import SHORT_DECK, game_type


@pytest.mark.parametrize("game", ["shortdeck", "shortdeck-straight"])
def test_notation_reads_ranks_six_to_ace(game):
    cases = [
        ("66+", 54),
        ("A6s+", 32),
        ("T9s-76s", 16),
        ("66+,A6s+", 86),
        ("random", 630),
        ("AsKs:50%, 6c6d", 2),
    ]
    for text, combos in cases:
        found = corvu.Range(text, game=game)
        assert len(found) == combos, text
        assert found.game == game_type(game)
        assert all(not corvu.mask(combo) & ~SHORT_DECK for combo, _ in found), text
    assert corvu.Range("A6s+", game)["A6s"] == 1.0
    assert corvu.Range("A6s+", game)["ATs"] == 1.0


@pytest.mark.parametrize(
    ("make", "message"),
    [
        (lambda: corvu.Range("A2s", game="shortdeck"), "'A2s': '2' is not in the short deck"),
        (lambda: corvu.Range("QQ+,As5h", game="shortdeck"), "'As5h': '5h' is not in the short deck"),
        (lambda: corvu.Range(["Ah5h"], game="shortdeck"), "'5h' is not in the short deck"),
        (lambda: corvu.range_equity("AA", "KK", "Ts 9s 5d", game="shortdeck"), "'5d' is not in the short deck"),
        (lambda: corvu.equity("AA", "KK", game="shortdeck", dead="4c"), "'4c' is not in the short deck"),
        (lambda: corvu.equity("AA", "KK", "QQ", game="shortdeck", board="2c 7d 8h"), "'2c' is not in the short deck"),
    ],
)
def test_a_card_below_six_is_refused_by_name(make, message):
    with pytest.raises(ValueError, match=message):
        make()


def test_top_shares_come_from_the_short_deck_ranking():
    assert corvu.starting_hands(0.1, "shortdeck") == ["AA", "KK", "QQ", "JJ", "TT", "AKs", "AQs", "99"]
    assert len(corvu.starting_hands(game="shortdeck-straight")) == 81
    top = corvu.Range("15%", game="shortdeck")
    # Whole classes from AA down, nearest to 15 % of the 630 hands.
    classes = corvu.starting_hands(1.0, "shortdeck")
    sizes = list(itertools.accumulate(len(corvu.Range(name, "shortdeck")) for name in classes))
    assert len(top) == min(sizes, key=lambda size: abs(size - 0.15 * 630))


def _pair_equity_brute_force(hero, villain, board, game):
    """The weighted mean over the live combo pairs of the exact equity of the two hands."""
    board_mask = corvu.mask(board)
    total = weight = 0.0
    for (first, wf), (second, ws) in itertools.product(corvu.Range(hero, game), corvu.Range(villain, game)):
        a, b = corvu.mask(first), corvu.mask(second)
        if a & b or (a | b) & board_mask:
            continue
        total += wf * ws * corvu.equity(first, second, board=board, game=game).equity[0]
        weight += wf * ws
    return total / weight


@pytest.mark.parametrize("game", ["shortdeck", "shortdeck-straight"])
@pytest.mark.parametrize("board", ["Ts 9s 7d", "Ts 9s 7d Ah", "Ts 9s 7d Ah 6c"])
def test_range_equity_matches_hand_against_hand(game, board):
    hero, villain = "AA,KQs:0.5,8s6s", "TT,99:0.25,JTs"
    result = corvu.range_equity(hero, villain, board, game=game)
    assert result.exact
    assert result.game == game
    assert result.hero_equity == pytest.approx(_pair_equity_brute_force(hero, villain, board, game), abs=1e-12)
    both = corvu.equity(hero, villain, board=board, game=game)
    assert both.equity[0] == pytest.approx(result.hero_equity, abs=1e-12)


def test_preflop_is_exact_and_sampling_is_seeded():
    result = corvu.range_equity("AsKs,QhQd", "JcTc,9d9h", game="shortdeck")
    assert result.exact
    assert result.trials == 376992
    assert result.hero_equity == pytest.approx(
        _pair_equity_brute_force("AsKs,QhQd", "JcTc,9d9h", "", "shortdeck"), abs=1e-12
    )
    sampled = corvu.equity("TT+,AKs", "random", game="shortdeck", iterations=20000, seed=5)
    assert not sampled.exact
    assert sampled == corvu.equity("TT+,AKs", "random", game="shortdeck", iterations=20000, seed=5, threads=1)


def test_multiway_ranges():
    exact = corvu.equity("AA", "KK,QQ", "JTs", board="Ts 9s 7d Ah", game="shortdeck")
    assert exact.exact
    assert sum(exact.equity) == pytest.approx(1.0)
    sampled = corvu.equity("AA", "KK,QQ", "random", game="shortdeck", iterations=30000, seed=2)
    assert not sampled.exact
    assert sum(sampled.equity) == pytest.approx(1.0)
    assert sampled == corvu.equity("AA", "KK,QQ", "random", game="shortdeck", iterations=30000, seed=2, threads=1)


def test_command_line(cli):
    out = cli("range-equity", "AA,KQs:0.5,8s6s", "TT,99:0.25,JTs", "--board", "Ts9s7d", "--game", "shortdeck")
    assert out.returncode == 0, out.stderr
    want = corvu.range_equity("AA,KQs:0.5,8s6s", "TT,99:0.25,JTs", "Ts 9s 7d", game="shortdeck")
    assert f"{100 * want.hero_equity:.3f}" in out.stdout
    assert "exact" in out.stdout
    out = cli("range", "--top", "0.1", "--game", "shortdeck")
    assert out.returncode == 0, out.stderr
    assert "8 classes: AA KK QQ JJ TT AKs AQs 99" in out.stdout
    out = cli("range", "A2s+", "--game", "shortdeck")
    assert out.returncode != 0
    assert "'A2s+': '2' is not in the short deck" in out.stderr
