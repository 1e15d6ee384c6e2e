"""The compiled quick paths of corvu.evaluate, corvu.equity and corvu.mask give
exactly what the full Python paths give, and step aside whenever those have
something to say."""

import pickle
import random

import pytest

import corvu
from corvu import _cards, _native
from corvu._equity import Equity

RANKS, SUITS = "23456789TJQKA", "cdhs"


def python_text_mask(text):
    """The mask as the package's own reader finds it (an exception when it refuses the text)."""
    found = _cards._text_cards(text)
    ids = [card.id for card in found]
    if len(set(ids)) != len(ids):
        raise ValueError("a card twice")
    return sum(1 << i for i in ids)


def card_text(card_id, rng):
    text = RANKS[card_id % 13] + SUITS[card_id // 13]
    return text if rng.random() < 0.7 else text.swapcase()


def test_text_mask_agrees_with_the_python_reader():
    """Random texts over card characters, separators and a few strangers: the compiled reader either answers
    the reader's mask or steps aside, and it always answers for plain texts of distinct cards."""
    rng = random.Random(18)
    alphabet = "AKQJT98765432akqjtcdhsCDHS ,\t10x"
    for _ in range(20_000):
        text = "".join(rng.choice(alphabet) for _ in range(rng.randrange(0, 12)))
        try:
            expected = python_text_mask(text)
        except ValueError:
            expected = None
        found = _native.text_mask(text)
        assert found is None or found == expected, text
        if expected is not None and set(text) <= set("AKQJT98765432akqjtcdhsCDHS ,"):
            assert found == expected, text
    for _ in range(2_000):
        ids = rng.sample(range(52), rng.randrange(0, 8))
        text = rng.choice([" ", ",", "", ", "]).join(card_text(i, rng) for i in ids)
        assert _native.text_mask(text) == sum(1 << i for i in ids), text


@pytest.mark.parametrize("text", ["AhAh", "Ah K", "10h", "Ahé", "Ah\x00Kh", "Zs", "Ah, ah"])
def test_text_mask_steps_aside_where_the_reader_speaks(text):
    assert _native.text_mask(text) is None
    with pytest.raises(ValueError):
        corvu.mask(text)


@pytest.mark.parametrize("text", ["AhKh\tQh", "Ah,,Kh\n", "\u2003Ah"])
def test_other_whitespace_is_left_to_the_python_reader(text):
    assert _native.text_mask(text) is None
    assert corvu.mask(text) == python_text_mask(text)


def hand_fields(hand):
    return hand.strength, hand.name, [str(card) for card in hand.best], hand.to_dict(), repr(hand)


def test_evaluate_quick_path_equals_the_full_path():
    """game="hold'em" takes the full path; the default takes the quick one. Texts, ints and Masks, with and
    without a board, give equal hands with equal names, best cards, dicts and pickles."""
    rng = random.Random(7)
    for _ in range(3_000):
        ids = rng.sample(range(52), 7)
        size = rng.choice([5, 6, 7])
        text = " ".join(card_text(i, rng) for i in ids[:size])
        mask = sum(1 << i for i in ids[:size])
        for cards in (text, mask, corvu.Mask(mask)):
            assert _native.quick_holdem(cards, None) is not None
            quick, full = corvu.evaluate(cards), corvu.evaluate(cards, game="hold'em")
            assert hand_fields(quick) == hand_fields(full)
        hole, board = "".join(card_text(i, rng) for i in ids[:2]), " ".join(card_text(i, rng) for i in ids[2:size])
        quick, full = corvu.evaluate(hole, board), corvu.evaluate(hole, board, game="hold'em")
        assert hand_fields(quick) == hand_fields(full)
        assert pickle.loads(pickle.dumps(quick)) == full
        assert hand_fields(pickle.loads(pickle.dumps(quick))) == hand_fields(full)


@pytest.mark.parametrize(
    ("cards", "board", "error", "message"),
    [
        ("AhKhQhJh", None, ValueError, "a hand is made of 5 to 7 cards, got 4"),
        ("AhKhQhJhTh9h8h7h", None, ValueError, "a hand is made of 5 to 7 cards, got 8"),
        ("AhKhQhJhAh", None, ValueError, "'Ah' is given twice"),
        ("AhKh", "QhJh", ValueError, "the board has 2 cards"),
        ("AhKh", "AhJhTh", ValueError, "share Ah"),
        ("AhKhQh", "2c3c4c", ValueError, "the hand has 3 cards"),
        (-1, None, ValueError, "not a card mask"),
        (1 << 52 | 31, None, ValueError, "not a card mask"),
        (True, None, TypeError, "got bool"),
        ("AhKh", "", ValueError, "a hand is made of 5 to 7 cards, got 2"),
        ("AhKh", 0, ValueError, "a hand is made of 5 to 7 cards, got 2"),
    ],
)
def test_evaluate_messages_are_unchanged(cards, board, error, message):
    with pytest.raises(error, match=message):
        corvu.evaluate(cards, board)
    with pytest.raises(error, match=message):
        corvu.evaluate(cards, board, game="hold'em")


def equity_fields(result):
    return result.to_dict(), repr(result), [type(value) for value in vars(result).values()]


@pytest.mark.parametrize(
    ("players", "board"),
    [
        (("AhKh", "QsQd"), ""),
        (("AhKh", " Qs  Qd "), "Ts 9s 2d"),
        (("Ah,Kh", "QsQd", "7c 6c"), "Ts9s2d4h"),
        (("as kd", "3c3h"), "ts9s2d4h5c"),
        (("AhKh", "QsQd"), corvu.mask("Ts9s2d")),
        (tuple(f"{r}c{r}d" for r in "23456789TJ"), "AhKhQh"),
    ],
)
def test_equity_quick_path_equals_the_full_path(players, board):
    """game="HOLDEM" takes the full path; the results are equal to the bit, labels included."""
    assert _native.quick_hands_equity(players, board, Equity) is not None
    quick = corvu.equity(*players, board=board)
    full = corvu.equity(*players, board=board, game="HOLDEM")
    assert isinstance(quick, Equity)
    assert equity_fields(quick) == equity_fields(full)
    assert quick == full
    assert quick.players == [" ".join(player.split()) for player in players]


@pytest.mark.parametrize(
    ("players", "board", "message"),
    [
        (("AhKh", "AhQd"), "", "player 1 and player 2 share Ah"),
        (("AhKh", "QsQd"), "Ah9s2d", "player 1 and the board share Ah"),
        (("AhKh", "QsQd"), "Ts9s", "the board has 2 cards"),
        (("AhKh", "QsQdJc"), "", "player 2 has 3 cards"),
        (("AhKh",), "", "at least two players"),
        (tuple(f"{r}c{r}d" for r in "23456789TJQ"), "", "at most 10 players"),
    ],
)
def test_equity_messages_are_unchanged(players, board, message):
    with pytest.raises(ValueError, match=message):
        corvu.equity(*players, board=board)


def test_equity_quick_path_leaves_ranges_and_options_to_the_full_path():
    assert _native.quick_hands_equity(("AhKh", "QQ+"), "", Equity) is None
    assert _native.quick_hands_equity(("AhKh", corvu.mask("QsQd")), "", Equity) is None
    seeded = corvu.equity("AhKh", "QsQd", iterations=10_000, seed=3)
    assert not seeded.exact
    assert seeded.trials == 10_000
    assert corvu.equity("AhKh", "QsQd", dead="2c").trials < corvu.equity("AhKh", "QsQd").trials
