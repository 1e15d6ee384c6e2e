"""5- and 6-card Omaha, short deck and Omaha hi-lo through the package and the command line."""

import numpy
import pytest

import corvu

SHORT_DECK_CARDS = [f"{rank}{suit}" for rank in "6789TJQKA" for suit in "cdhs"]


def test_every_game_name_evaluates_a_hand():
    cases = [
        ("plo4", "AsKsQsJs", "Ts 9s 2d", "High card, ace, king, ten, nine, two"),
        ("plo5", "AsKsQhJd9c", "Ts 9s 2d", "One pair, nines, ace, ten, two kickers"),
        ("plo6", "AsKsQhJdTd9c", "Ts 9s 2d", "Two pair, tens and nines, two kicker"),
        ("shortdeck", "Ah6c", "7d 8s 9h Kc Kd", "Straight, nine high"),
        ("shortdeck-straight", "Ah6c", "7d 8s 9h Kc Kd", "Straight, nine high"),
    ]
    for game, hole, board, name in cases:
        assert corvu.evaluate(hole, board, game=game).name == name, game


def test_short_deck_orders_flush_over_full_house_and_rulings_differ_on_trips():
    flush = corvu.evaluate("AhJh", "Kh 9h 7h Ts 7c", game="shortdeck")
    boat = corvu.evaluate("KcKd", "Kh 9h 7h Ts 7c", game="shortdeck")
    assert flush.category == corvu.HandCategory.Flush
    assert boat.category == corvu.HandCategory.FullHouse
    assert flush > boat
    straight, trips = "JcTd", "9c9d"
    board = "9h 8s 7c Ad Ks"
    assert corvu.showdown([straight, trips], board, game="shortdeck") == [1]
    assert corvu.showdown([straight, trips], board, game="shortdeck-straight") == [0]
    wheel = corvu.evaluate("Ah6c", "7d 8s 9h Kc Kd", game="shortdeck")
    assert [str(card) for card in wheel.best] == ["9h", "8s", "7d", "6c", "Ah"]


@pytest.mark.parametrize(
    "call",
    [
        lambda: corvu.evaluate("5h6c", "7d 8s 9h Kc Kd", game="shortdeck"),
        lambda: corvu.showdown(["AhKh", "5h6c"], "7d 8s 9h", game="shortdeck"),
        lambda: corvu.equity("AhKh", "QsQd", board="7d 8s 5h", game="shortdeck"),
        lambda: corvu.equity("AhKh", "QsQd", dead="5h", game="shortdeck"),
        lambda: corvu.evaluate_many(numpy.array([corvu.mask("5h6c7d8s9h")], dtype=numpy.uint64), game="shortdeck"),
    ],
)
def test_a_card_below_six_is_refused_in_short_deck(call):
    with pytest.raises(ValueError, match="'5h' is not in the short deck"):
        call()


def test_hi_lo_hands_and_showdowns():
    hand = corvu.evaluate("As2d5c9h", "3h 4d Kc 8s Qd", game="plo8")
    assert isinstance(hand, corvu.HiLoHand)
    assert hand.low.ranks == (8, 4, 3, 2, 1)
    assert hand.low.name == "8-4-3-2-A low"
    assert corvu.evaluate("As2d5c9h", "9s Td Kc 8s Qd", game="plo8").low is None
    assert corvu.evaluate("As2d5c9h3c", "6s 7d Kc 8s Qd", game="bigo").low.name == "8-7-6-2-A low"
    # Quartered: both hold A-2 for the low, the first also the high.
    assert corvu.showdown(["As2dKcKh", "Ac2cQd4h"], "5h 6d 8s Kd 9c", game="plo8") == ([0], [0, 1])
    assert corvu.showdown(["As2dKcKh", "Ac2cQd4h"], "5h 9d Ts Kd 9c", game="plo8") == ([0], [])


def test_batches_match_single_evaluations():
    rng = numpy.random.default_rng(5)
    hands = [int(corvu.mask(" ".join(rng.choice(SHORT_DECK_CARDS, 7, replace=False)))) for _ in range(50)]
    strengths = corvu.evaluate_many(numpy.array(hands, dtype=numpy.uint64), game="shortdeck")
    assert [int(s) for s in strengths] == [corvu.evaluate(hand, game="shortdeck").strength for hand in hands]
    for game, _hole_cards in (("plo5", 5), ("plo6", 6), ("plo8", 4), ("bigo", 5)):
        deals = [corvu.deal(1, game, seed=seed) for seed in range(30)]
        holes = numpy.array([corvu.mask(d.hands[0]) for d in deals], dtype=numpy.uint64)
        boards = numpy.array([corvu.mask(d.board) for d in deals], dtype=numpy.uint64)
        result = corvu.evaluate_omaha_many(holes, boards, game=game)
        high = result[0] if game in ("plo8", "bigo") else result
        for i, d in enumerate(deals):
            hand = corvu.evaluate(d.hands[0], d.board, game=game)
            assert int(high[i]) == (hand.high if game in ("plo8", "bigo") else hand).strength
            if game in ("plo8", "bigo"):
                assert (int(result[1][i]) == 0) == (hand.low is None)


def test_short_deck_deals_thirty_six_cards():
    hands, board = corvu.deal(4, "shortdeck", seed=11)
    cards = [str(card) for hand in hands for card in hand] + [str(card) for card in board]
    assert len(set(cards)) == 13
    assert set(cards) <= set(SHORT_DECK_CARDS)
    assert corvu.deal(4, "shortdeck", seed=11) == (hands, board)
    with pytest.raises(ValueError, match="a deck has 36"):
        corvu.deal(16, "shortdeck", board=5)


def _rivers_equity(holes, board, game):
    """Equity by every river with the package's own showdown: the hi-lo pot split written out."""
    used = corvu.mask(board) | sum(corvu.mask(hole) for hole in holes)
    deck = [card for card in SHORT_DECK_CARDS if "shortdeck" in game] or [
        f"{r}{s}" for r in "23456789TJQKA" for s in "cdhs"
    ]
    shares = [0.0] * len(holes)
    rivers = [card for card in deck if not corvu.mask(card) & used]
    for river in rivers:
        result = corvu.showdown(holes, f"{board} {river}", game=game)
        high, low = result if isinstance(result, tuple) else (result, [])
        for p in high:
            shares[p] += (0.5 if low else 1.0) / len(high)
        for p in low:
            shares[p] += 0.5 / len(low)
    return [share / len(rivers) for share in shares]


@pytest.mark.parametrize(
    ("game", "holes", "board"),
    [
        ("plo5", ["AsKsQhJd9c", "8h8d7c6c5s"], "Ts 9s 2d Jh"),
        ("plo6", ["AsKsQhJd9c6d", "8h8d7c6c5s4s", "2c2d3h3sKcKd"], "Ts 9s 2h Jh"),
        ("shortdeck", ["AsKs", "QhQd", "7c8c"], "Ts 9s 6d Jh"),
        ("plo8", ["As2dKcKh", "Ac2cQd4h", "7h8h9cTc"], "5h 6d 8s Jd"),
        ("bigo", ["As2dKcKh3s", "QsQd3c4c5c"], "6h 7d 8s 2h"),
    ],
)
def test_exact_equity_matches_every_river(game, holes, board):
    result = corvu.equity(*holes, board=board, game=game)
    assert result.exact
    assert result.equity == pytest.approx(_rivers_equity(holes, board, game), abs=1e-12)
    if game in ("plo8", "bigo"):
        assert result.scoop == result.win
        assert len(result.win_high) == len(holes)
        assert "scoop" in repr(result)
    else:
        assert result.scoop is None


def test_sampled_equity_is_seeded_and_near_the_exact_one():
    exact = corvu.equity("As2dKcKh", "QsQd3c4c", game="plo8", board="5h 6d 8s")
    z = []
    for seed in range(12):
        sampled = corvu.equity("As2dKcKh", "QsQd3c4c", game="plo8", board="5h 6d 8s", iterations=300, seed=seed)
        assert not sampled.exact
        z.append((sampled.equity[0] - exact.equity[0]) / sampled.std_error[0])
    assert abs(sum(z)) / len(z) ** 0.5 < 4
    again = corvu.equity("AsKs", "QhQd", "JcTc", game="shortdeck", iterations=20000, seed=3)
    assert again == corvu.equity("AsKs", "QhQd", "JcTc", game="shortdeck", iterations=20000, seed=3)


@pytest.mark.parametrize(
    ("players", "game"),
    [
        (("AsKsQhJd9c", "8h8d7c6c5s", "AdAhKdJc2s"), "plo5"),
        (("AsKsQhJd9c6d", "8h8d7c6c5s4h"), "plo6"),
        (("As2dKcKh", "QsQd3c4c", "7h7c8d9d"), "plo8"),
        (("AsKs", "QhQd", "JcTc"), "shortdeck"),
    ],
)
def test_a_target_std_error_ends_a_sampled_run_early(players, game):
    # Fewer trials than preflop boards, so sampled; the target ends the run at a checkpoint.
    targeted = corvu.equity(*players, game=game, iterations=120_000, seed=1, target_std_error=0.004)
    assert not targeted.exact
    assert targeted.trials < 120_000
    assert max(targeted.std_error) <= 0.004


def test_short_deck_takes_ranges():
    # AsKs against the 12 combos of QQ+ that miss it, on every short-deck board.
    hand = corvu.equity("AsKs", "QQ+", game="shortdeck", iterations=0)
    live = [combo for combo, _ in corvu.Range("QQ+", "shortdeck") if not corvu.mask(combo) & corvu.mask("AsKs")]
    pairs = [corvu.equity("AsKs", combo, game="shortdeck").equity[0] for combo in live]
    assert len(live) == 12
    assert hand.exact
    assert hand.equity[0] == pytest.approx(sum(pairs) / len(pairs), abs=1e-12)


def test_command_line_plo5_equity(cli):
    out = cli("equity", "AsKsQhJd9c", "8h8d7c6c5s", "--board", "Ts9s2d", "--game", "plo5")
    assert out.returncode == 0, out.stderr
    assert "84.211" in out.stdout
    assert "exact" in out.stdout


def test_command_line_takes_every_game_name(cli):
    for game, hands in (
        ("plo4", ["AsKsQh2d", "JcTc9d8d"]),
        ("shortdeck", ["AsKs", "QhQd"]),
        ("bigo", ["As2dKcKh3s", "QsQd3c4c5c"]),
    ):
        out = cli("equity", *hands, "--board", "Ts9s7d", "--game", game)
        assert out.returncode == 0, out.stderr
