"""corvu.evaluate, corvu.Hand and corvu.showdown against the engine and a brute force."""

import pickle
import random
from collections import Counter
from itertools import combinations

import pytest

import _corvu
import corvu
from _corvu.eval import HandCategory
from _corvu.simulation import GameType

GAME_NAMES = "holdem, plo, plo5, plo6, shortdeck, shortdeck-straight, plo8, bigo"


def brute_strength(five):
    """Packed strength of five cards, scored from first principles."""
    ranks = sorted((card.rank for card in five), reverse=True)
    flush = len({card.suit for card in five}) == 1
    distinct = sorted(set(ranks), reverse=True)
    straight_high = 0
    if len(distinct) == 5 and distinct[0] - distinct[4] == 4:
        straight_high = distinct[0]
    elif distinct == [14, 5, 4, 3, 2]:
        straight_high = 5
    groups = sorted(Counter(ranks).items(), key=lambda item: (-item[1], -item[0]))
    shape = [count for _, count in groups]
    by_group = [rank for rank, _ in groups]
    if straight_high and flush:
        category, kickers = 9, [straight_high]
    elif shape[0] == 4:
        category, kickers = 8, by_group
    elif shape[:2] == [3, 2]:
        category, kickers = 7, by_group
    elif flush:
        category, kickers = 6, ranks
    elif straight_high:
        category, kickers = 5, [straight_high]
    elif shape[0] == 3:
        category, kickers = 4, by_group
    elif shape[:2] == [2, 2]:
        category, kickers = 3, by_group
    elif shape[0] == 2:
        category, kickers = 2, by_group
    else:
        category, kickers = 1, ranks
    strength = category << 20
    for i, rank in enumerate(kickers):
        strength |= rank << (16 - 4 * i)
    return strength


def brute_holdem(cards):
    return max(brute_strength(five) for five in combinations(cards, 5))


def brute_omaha(hole, board):
    return max(brute_strength(two + three) for two in combinations(hole, 2) for three in combinations(board, 3))


def deal(rng, n):
    return [_corvu.card.Card.from_id(i) for i in rng.sample(range(52), n)]


def test_holdem_strength_matches_the_engine_and_a_brute_force():
    rng = random.Random(11)
    for _ in range(300):
        cards = deal(rng, rng.choice((5, 6, 7)))
        hand = corvu.evaluate(cards)
        value = _corvu.eval.evaluate_cards(cards)
        assert (hand.category, list(hand.kickers)) == (value.category, value.kickers)
        assert hand.strength == brute_holdem(cards)
        best = hand.best
        assert len(best) == 5
        assert set(best) <= set(cards)
        assert brute_strength(best) == hand.strength


def test_omaha_strength_and_best_cards():
    rng = random.Random(12)
    for _ in range(60):
        cards = deal(rng, 4 + rng.choice((3, 4, 5)))
        hole, board = cards[:4], cards[4:]
        hand = corvu.evaluate(hole, board, game="plo")
        value = _corvu.eval.evaluate_hand(corvu.mask(board), corvu.mask(hole), game=GameType.Plo)
        assert (hand.category, list(hand.kickers)) == (value.category, value.kickers)
        assert hand.strength == brute_omaha(hole, board)
        best = hand.best
        assert len(set(best) & set(hole)) == 2
        assert len(set(best) & set(board)) == 3
        assert brute_strength(best) == hand.strength


def test_holdem_with_a_board_is_the_best_of_all_cards():
    hand = corvu.evaluate("AhKh", "QhJhTh 2c 2d")
    assert hand == corvu.evaluate("AhKhQhJhTh2c2d") == corvu.evaluate("AhKhQhJhTh2c2d", "")
    value = _corvu.eval.evaluate_hand(corvu.mask("QhJhTh2c2d"), corvu.mask("AhKh"))
    assert list(hand.kickers) == value.kickers


@pytest.mark.parametrize(
    ("cards", "name", "best"),
    [
        ("7c 5s 4h 3d 2c 9d", "High card, nine, seven, five, four, three", "9d 7c 5s 4h 3d"),
        ("Ac Ad 3c 4d 5h", "One pair, aces, five, four, three kickers", "Ad Ac 5h 4d 3c"),
        ("Th Tc 9s 9d 8c 2h 3h", "Two pair, tens and nines, eight kicker", "Th Tc 9s 9d 8c"),
        ("Ac Ad Kc Kd Qh Qs 2c", "Two pair, aces and kings, queen kicker", "Ad Ac Kd Kc Qs"),
        ("7c 7d 7h Ac Kd 2c 3d", "Three of a kind, sevens, ace, king kickers", "7h 7d 7c Ac Kd"),
        ("Ac 2d 3h 4s 5c 9d", "Straight, five high", "5c 4s 3h 2d Ac"),
        ("Ts Jd Qh Kc Ac 2d", "Straight, ace high", "Ac Kc Qh Jd Ts"),
        ("Ac 9c 5c 4c 2c 7c Kd", "Flush, ace, nine, seven, five, four", "Ac 9c 7c 5c 4c"),
        ("Ac Ad Ah Kc Kd Ks 2c", "Full house, aces full of kings", "Ah Ad Ac Ks Kd"),
        ("6c 6d 6h 6s Kc Kd Ah", "Four of a kind, sixes, ace kicker", "6s 6h 6d 6c Ah"),
        ("2c 3c 4c 5c Ac", "Straight flush, five high", "5c 4c 3c 2c Ac"),
        ("9c Tc Jc Qc Kc", "Straight flush, king high", "Kc Qc Jc Tc 9c"),
        ("Ah Kh Qh Jh Th 9h", "Royal flush", "Ah Kh Qh Jh Th"),
    ],
)
def test_names_and_best_cards(cards, name, best):
    hand = corvu.evaluate(cards)
    assert hand.name == name == str(hand)
    assert hand.best == corvu.cards(best)
    assert repr(hand) == f"<Hand {name}: {best}>"


def test_packed_strengths():
    assert corvu.evaluate("AsAhAdKcKs").strength == 0x7ED000
    assert corvu.evaluate("5c4c3c2cAc").strength == 0x950000
    assert corvu.evaluate("7c5d4h3s2c").strength == 0x175432
    assert corvu.evaluate("AsAhAdKcKs").category == HandCategory.FullHouse


def test_hands_order_hash_and_compare_by_strength():
    rng = random.Random(13)
    hands = [corvu.evaluate(deal(rng, 7)) for _ in range(200)]
    assert [h.strength for h in sorted(hands)] == sorted(h.strength for h in hands)
    a, b = corvu.evaluate("AhKd", "Qs Js Ts 2d 3c"), corvu.evaluate("AcKh", "Qs Js Ts 2d 3c")
    assert a == b
    assert hash(a) == hash(b)
    assert len({a, b}) == 1
    assert a <= b
    assert a >= b
    weaker = corvu.evaluate("2h3d", "Qs Js Ts 2d 3c")
    assert weaker < a
    assert a > weaker
    assert max(weaker, a) is a
    assert a != "AhKd"
    assert (a == 1) is False
    with pytest.raises(TypeError):
        a < 1  # noqa: B015


@pytest.mark.parametrize(
    "hand",
    [
        corvu.evaluate("AhKhQhJhTh"),
        corvu.evaluate("AsKsQsJs", "Ts 9s 2d", game="plo"),
        corvu.evaluate("7c7d", "7h2s3d"),
    ],
)
def test_pickling_round_trip(hand):
    assert b"corvu\nHand\n" in pickle.dumps(hand, protocol=0)  # saved under its public name
    again = pickle.loads(pickle.dumps(hand))
    assert (again, again.name, again.best, repr(again)) == (hand, hand.name, hand.best, repr(hand))


@pytest.mark.parametrize(
    ("args", "kwargs", "message"),
    [
        (("AhKhQh2c",), {}, "a hand is made of 5 to 7 cards, got 4"),
        (("AhKhQhJh",), {"game": "plo"}, "an Omaha hand needs a board: evaluate(hole, board, game='plo')"),
        (("AhKh", "Ah 7d 2c"), {}, "the hand and the board share Ah"),
        (("AhKhQh", "Jd 7d 2c"), {}, "the hand has 3 cards; a Hold'em hand has 2"),
        (("AhKh", "Jd 7d"), {}, "the board has 2 cards; give 3, 4 or 5"),
        (("AhKh", "Jd 7d 2c"), {"game": "razz"}, f"'razz' is not a game: use one of {GAME_NAMES}"),
    ],
)
def test_evaluate_errors(args, kwargs, message):
    with pytest.raises(ValueError) as raised:
        corvu.evaluate(*args, **kwargs)
    assert str(raised.value) == message


def test_showdown_matches_judge():
    rng = random.Random(14)
    for game, per_hand, limit in ((GameType.Holdem, 2, 10), (GameType.Plo, 4, 9)):
        for _ in range(40):
            players = rng.randint(1, limit)
            board_size = rng.choice((3, 4, 5))
            cards = deal(rng, players * per_hand + board_size)
            holes = [corvu.mask(cards[i * per_hand : (i + 1) * per_hand]) for i in range(players)]
            board = corvu.mask(cards[players * per_hand :])
            expected = _corvu.eval.judge(holes, board, game=game)
            assert corvu.showdown(holes, board, game=game) == expected
            strengths = [corvu.evaluate(hole, board, game=game).strength for hole in holes]
            assert expected == [i for i, s in enumerate(strengths) if s == max(strengths)]


@pytest.mark.parametrize(
    ("hands", "board", "message"),
    [
        (["AhKh", "QsAh"], "2c 7d 9h", "player 1 and player 2 share Ah"),
        (["AhKh", "QsQd"], "Qd 7d 9h", "player 2 and the board share Qd"),
        (["AhKh", "QsQdQc"], "2c 7d 9h", "player 2 has 3 cards; a Hold'em hand has 2"),
        (["AhKh"], "2c 7d", "the board has 2 cards; give 3, 4 or 5"),
        ([], "2c 7d 9h", "a showdown needs at least one hand"),
        ([f"{r}c{r}d" for r in "23456789TJQ"], "As Ks Ah", "Hold'em takes at most 10 players, got 11"),
    ],
)
def test_showdown_errors(hands, board, message):
    with pytest.raises(ValueError) as raised:
        corvu.showdown(hands, board)
    assert str(raised.value) == message


def test_showdown_wants_a_list_of_hands():
    with pytest.raises(TypeError):
        corvu.showdown("AhKh QsQd", "2c 7d 9h")
