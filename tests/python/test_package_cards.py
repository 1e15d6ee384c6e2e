"""corvu.cards, corvu.mask and games: every way of writing cards, every refusal."""

import json
import pickle

import numpy
import pytest

import corvu
from _corvu.card import Card
from _corvu.simulation import GameType
from _corvu.utils import cards_to_mask
from corvu._game import game_type

GAME_NAMES = "holdem, plo, plo5, plo6, shortdeck, shortdeck-straight, plo8, bigo"

AH, KH = Card.from_string("Ah"), Card.from_string("Kh")


@pytest.mark.parametrize(
    "written",
    [
        "AhKh",
        "Ah Kh",
        "ah,kh",
        " AH , KH ",
        "Ah\tKh\n",
        cards_to_mask([AH, KH]),
        [AH, KH],
        (AH, KH),
        ["Ah", "Kh"],
        ["AhKh"],
        [AH.id, KH.id],
        ["Ah", KH.id],
    ],
)
def test_ways_of_writing_two_cards(written):
    assert corvu.mask(written) == cards_to_mask([AH, KH])
    assert set(corvu.cards(written)) == {AH, KH}


def test_order_is_kept_for_text_and_ascending_for_masks():
    assert corvu.cards("Kh Ah 2c") == [KH, AH, Card.from_string("2c")]
    assert corvu.cards(corvu.mask("Kh Ah 2c")) == [Card.from_string("2c"), KH, AH]
    assert corvu.cards(AH) == [AH]
    assert corvu.cards("") == []
    assert corvu.mask([]) == 0
    assert corvu.mask(card for card in ("Ah", KH)) == cards_to_mask([AH, KH])


@pytest.mark.parametrize(
    ("written", "message"),
    [
        ("AhZs", "'Zs' is not a card"),
        ("AhK", "'K' is not a card"),
        ("10h", "'10' is not a card (a ten is written T, as in Th)"),
        ("Ah Ah", "'Ah' is given twice"),
        (["Ah", "ah"], "'Ah' is given twice"),
        ([AH, 52], "52 is not a card id: ids run from 0 (2c) to 51 (As)"),
        ([Card.from_id(255)], "'Invalid' is not a card"),
        (-1, "-1 is not a card mask: masks are not negative"),
        (1 << 52, "0x10000000000000 is not a card mask: only bits 0 to 51 are cards"),
    ],
)
def test_value_errors_name_the_piece(written, message):
    with pytest.raises(ValueError) as raised:
        corvu.mask(written)
    assert str(raised.value) == message


@pytest.mark.parametrize("written", [1.5, None, True, b"AhKh", [1.5], [None], [True]])
def test_wrong_kinds_are_type_errors(written):
    with pytest.raises(TypeError):
        corvu.cards(written)


@pytest.mark.parametrize(
    ("game", "expected"),
    [("holdem", GameType.Holdem), ("PLO", GameType.Plo), ("hold'em", GameType.Holdem), (GameType.Plo, GameType.Plo)],
)
def test_games(game, expected):
    assert game_type(game) == expected


def test_game_errors():
    with pytest.raises(ValueError, match=f"'razz' is not a game: use one of {GAME_NAMES}"):
        game_type("razz")
    with pytest.raises(TypeError):
        game_type(1)


@pytest.mark.parametrize("written", ["Ah", "ah", " AH ", ("Ah",), (14, "h"), (14, "H")])
def test_a_card_from_text_or_rank_and_suit(written):
    card = corvu.Card(*written) if isinstance(written, tuple) else corvu.Card(written)
    assert card == AH
    assert card.id == 38
    assert str(card) == "Ah"
    assert isinstance(card, corvu.Card)
    assert isinstance(card, Card)
    # One card type throughout: the cards the package hands out are Cards, and pickle as before.
    assert isinstance(corvu.cards("Kh")[0], corvu.Card)
    assert issubclass(Card, corvu.Card)
    assert pickle.dumps(card) == pickle.dumps(Card(14, "h"))
    assert pickle.loads(pickle.dumps(card)) == AH
    assert corvu.Card.from_string("Ah") == card
    assert corvu.Card.from_id(38) == card


@pytest.mark.parametrize(
    ("arguments", "error", "message"),
    [
        (("AhKh",), ValueError, "'AhKh' is not one card"),
        (("Zs",), ValueError, "'Zs' is not a card"),
        (("A\ud800",), ValueError, "'A\\ud800' is not a card"),
        ((15, "h"), ValueError, "rank 15 is not a rank: ranks run from 2 to 14 (ace)"),
        ((10**30, "h"), ValueError, f"rank {10**30} is not a rank: ranks run from 2 to 14 (ace)"),
        ((14, "\ud800"), ValueError, "'\\ud800' is not a suit: use c, d, h or s"),
        ((14, "x"), ValueError, "Invalid suit char"),
        ((14,), TypeError, "Card takes text such as 'Ah', or a rank and a suit; got int"),
        (("Ah", "h"), TypeError, "Card(rank, suit) takes an int rank (2 to 14) and a suit letter, as in Card(14, 'h')"),
        ((True, "h"), TypeError, None),
    ],
)
def test_card_refusals(arguments, error, message):
    with pytest.raises(error) as raised:
        corvu.Card(*arguments)
    if message is not None:
        assert str(raised.value) == message


def test_a_lone_surrogate_is_no_card():
    # Text that cannot travel to the engine is a bad card, not a failed call.
    for written in ("Ah\ud800", ["Ah", "\ud800s"], "\udcff"):
        with pytest.raises(ValueError, match="is not a card"):
            corvu.cards(written)


def test_masks_say_they_are_masks_and_stay_ints():
    hand = corvu.mask("Ah") | corvu.mask("Kh")
    assert isinstance(hand, corvu.Mask)
    assert isinstance(hand, int)
    assert hand == cards_to_mask([AH, KH])
    assert isinstance(hand & corvu.mask("Ah"), corvu.Mask)
    assert isinstance(hand ^ 1, corvu.Mask)
    assert isinstance(1 | hand, corvu.Mask)
    assert type(hand + 1) is int
    assert repr(hand) == str(hand) == str(cards_to_mask([AH, KH]))
    assert json.loads(json.dumps({"hand": hand})) == {"hand": int(hand)}
    assert pickle.loads(pickle.dumps(hand)) == hand
    assert type(pickle.loads(pickle.dumps(hand))) is corvu.Mask
    assert corvu.mask(cards_to_mask([AH])) == corvu.mask("Ah")
    assert isinstance(corvu.mask(5), corvu.Mask)
    # NumPy takes a Mask as the plain int it is.
    masks = numpy.array([hand, corvu.mask("2c3c")], dtype=numpy.uint64)
    assert ((masks & corvu.mask("Ah")) != 0).tolist() == [True, False]
    assert (masks == hand).tolist() == [True, False]
    assert int(numpy.uint64(hand) & hand) == hand
