"""corvu.cards, corvu.mask and games: every way of writing cards, every refusal."""

import pytest

import corvu
from _corvu.card import Card
from _corvu.simulation import GameType
from _corvu.utils import cards_to_mask
from corvu._game import game_type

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
    assert corvu.cards("") == [] and corvu.mask([]) == 0
    assert corvu.mask(card for card in ("Ah", KH)) == cards_to_mask([AH, KH])


@pytest.mark.parametrize(
    "written, message",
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
    "game, expected",
    [("holdem", GameType.Holdem), ("PLO", GameType.Plo), ("hold'em", GameType.Holdem), (GameType.Plo, GameType.Plo)],
)
def test_games(game, expected):
    assert game_type(game) == expected


def test_game_errors():
    with pytest.raises(ValueError, match="'razz' is not a game: use 'holdem' or 'plo'"):
        game_type("razz")
    with pytest.raises(TypeError):
        game_type(1)
