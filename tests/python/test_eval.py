import pickle
import random

import pytest

import _corvu
from _corvu.card import Card
from _corvu.eval import HandCategory, HandValue, describe_hand, evaluate_cards, evaluate_hand, evaluate_mask, judge
from _corvu.simulation import GameType
from conftest import cards, mask

CATEGORIES = [
    ("HighCard", 1),
    ("OnePair", 2),
    ("TwoPair", 3),
    ("ThreeOfAKind", 4),
    ("Straight", 5),
    ("Flush", 6),
    ("FullHouse", 7),
    ("FourOfAKind", 8),
    ("StraightFlush", 9),
]


def test_hand_category_members():
    assert [(c.name, int(c)) for c in HandCategory.__members__.values()] == CATEGORIES
    assert not hasattr(_corvu.eval, "HighCard")


def test_hand_value_has_no_constructor_comparison_or_pickling():
    with pytest.raises(TypeError):
        HandValue()
    value = evaluate_mask(mask("AsKsQsJsTs"))
    with pytest.raises(TypeError):
        value < evaluate_mask(mask("AsKsQsJs9s"))  # noqa: B015 - the comparison itself raises
    with pytest.raises(TypeError):
        pickle.dumps(value)


@pytest.mark.parametrize(
    ("text", "category", "kickers", "description"),
    [
        ("AsKsQsJsTs", HandCategory.StraightFlush, [14], "Straight Flush [14]"),
        ("Ac2d3h4s5h", HandCategory.Straight, [5], "Straight [5]"),
        ("AcAdAhKcKdKh2s", HandCategory.FullHouse, [14, 13], "Full House [14 13]"),
        ("AcAdKcKdQcQd2s", HandCategory.TwoPair, [14, 13, 12], "Two Pair [14 13 12]"),
        ("AcAdAhAsKcKdKh", HandCategory.FourOfAKind, [14, 13], "Four of a Kind [14 13]"),
        ("2h4h6h8hThQhKh", HandCategory.Flush, [13, 12, 10, 8, 6], "Flush [13 12 10 8 6]"),
        ("7c5d4h3s2c", HandCategory.HighCard, [7, 5, 4, 3, 2], "High Card [7 5 4 3 2]"),
    ],
)
def test_evaluations(text, category, kickers, description):
    for value in (evaluate_cards(cards(text)), evaluate_mask(mask(text))):
        assert isinstance(value, HandValue)
        assert value.category == category
        assert value.kickers == kickers
        assert repr(value) == describe_hand(value) == description


def test_evaluate_mask_ignores_high_bits():
    assert repr(evaluate_mask(mask("AsKsQsJsTs2d3c") | 1 << 60)) == "Straight Flush [14]"


@pytest.mark.parametrize(
    ("call", "error", "message"),
    [
        (lambda: evaluate_cards([]), RuntimeError, "evaluate_cards requires 5 to 7 cards"),
        (lambda: evaluate_cards(cards("AsKsQsJsTs9s8s7s")), RuntimeError, "evaluate_cards requires 5 to 7 cards"),
        (lambda: evaluate_cards(cards("AsAsKdQcJh")), ValueError, "evaluate_cards: duplicate cards in input"),
        (lambda: evaluate_cards([*cards("AsKdQcJh"), Card.from_id(255)]), ValueError, "cards_to_mask: invalid Card id"),
        (lambda: evaluate_mask(mask("AsKsQsJs")), RuntimeError, "evaluate_mask requires 5 to 7 cards"),
        (lambda: evaluate_hand(mask("AsKs"), mask("2c3c")), RuntimeError, "evaluate_hand requires 3 to 5 board cards"),
        (
            lambda: evaluate_hand(mask("AsKsQs"), mask("2c3c"), game=GameType.Plo),
            RuntimeError,
            "evaluate_hand: PLO requires exactly 4 hole cards",
        ),
        (
            lambda: evaluate_hand(mask("AsKsQs"), mask("2c3c4c")),
            RuntimeError,
            "evaluate_hand: Hold'em requires exactly 2 hole cards",
        ),
        (lambda: evaluate_hand(mask("AsKsQs"), mask("As3c")), RuntimeError, "evaluate_hand: board and hole overlap"),
        (lambda: judge([], mask("AsKsQs")), RuntimeError, "judge (Hold'em) requires at least one player"),
        (lambda: judge([], mask("AsKs"), game=GameType.Plo), RuntimeError, "judge (PLO) requires 3 to 5 board cards"),
        (
            lambda: judge([mask("2c3c"), mask("3c4c")], mask("AsKsQs")),
            RuntimeError,
            "judge (Hold'em): overlapping cards",
        ),
        (
            lambda: judge([mask("2c3c")], mask("AsKsQs"), game=GameType.Plo),
            RuntimeError,
            "judge (PLO): invalid hole card count",
        ),
    ],
)
def test_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


def test_evaluate_hand_games():
    board, hole = mask("Ts9s2d"), mask("AsKsQsJs")
    assert repr(evaluate_hand(board, mask("AsKs"))) == "High Card [14 13 10 9 2]"
    assert repr(evaluate_hand(board, hole, game=GameType.Plo)) == "High Card [14 13 10 9 2]"
    assert repr(evaluate_hand(mask("QsJsTs3d4d"), mask("AsKs7h2c"), game=GameType.Plo)) == "Straight Flush [14]"
    with pytest.raises(TypeError):
        evaluate_hand(board, hole, GameType.Plo)  # game is keyword-only
    with pytest.raises(TypeError):
        evaluate_hand(board, hole, game=1)  # only GameType members


def test_judge():
    board = mask("AsKdQhJcTs")
    assert judge([mask("2c3d"), mask("4c5d")], board) == [0, 1]
    assert judge([mask("AcKc"), mask("2c2d"), mask("AdKd")], mask("QsJhTd5c3h")) == [0, 2]
    assert judge([mask("AsKsQsJs"), mask("2c2d7h8h")], mask("Ts9s2h"), game=GameType.Plo) == [1]
    with pytest.raises(TypeError):
        judge([mask("2c3d")], board, GameType.Holdem)


def test_judge_with_many_players_fails_in_the_core():
    players = [mask("2c3c")] * 40
    with pytest.raises(RuntimeError, match=r"^judge \(Hold'em\): overlapping cards$"):
        judge(players, mask("AsKsQs"))
    distinct = [1 << (2 * i) | 1 << (2 * i + 1) for i in range(11)]
    with pytest.raises(RuntimeError, match=r"^judge_holdem_mask: too many players$"):
        judge(distinct, mask("AsKsQs"))


def test_describe_matches_repr_for_random_hands():
    rng = random.Random(3)
    for _ in range(200):
        value = evaluate_mask(sum(1 << i for i in rng.sample(range(52), 7)))
        assert describe_hand(value) == repr(value)
        assert len(value.kickers) in (1, 2, 3, 4, 5)
