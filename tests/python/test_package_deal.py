"""corvu.deal and corvu.Deck: random deals, reproducible by seed."""

import pytest

import corvu
from _corvu.deck import Deck

GAME_NAMES = "holdem, plo, plo5, plo6, shortdeck, shortdeck-straight, plo8, bigo"


@pytest.mark.parametrize(
    ("players", "game", "kwargs", "hole", "board"),
    [
        (3, "holdem", {}, 2, 5),
        (2, "plo", {}, 4, 5),
        (10, "holdem", {"board": 0}, 2, 0),
        (4, "holdem", {"cards": 13, "board": 0}, 13, 0),
        (11, "plo", {"board": 3}, 4, 3),
    ],
)
def test_a_seeded_deal_is_the_top_of_the_seeded_deck(players, game, kwargs, hole, board):
    hands, dealt_board = corvu.deal(players, game, seed=2024, **kwargs)
    deck = Deck()
    deck.shuffle(2024)
    expected = deck.deal(players * hole + board)
    assert [card for hand in hands for card in hand] + dealt_board == expected
    assert [len(hand) for hand in hands] == [hole] * players
    assert len(dealt_board) == board
    assert corvu.deal(players, game, seed=2024, **kwargs) == (hands, dealt_board)


def test_deck_is_exported_and_unseeded_deals_differ():
    assert corvu.Deck is Deck
    deals = [corvu.deal(10) for _ in range(2)]
    for hands, board in deals:
        cards = [card for hand in hands for card in hand] + board
        assert len(set(cards)) == 25
    assert deals[0] != deals[1]  # two equal unseeded deals: about 1 in 10**40


@pytest.mark.parametrize(
    ("args", "kwargs", "error", "message"),
    [
        ((0,), {}, ValueError, "players must be at least 1, got 0"),
        (("2",), {}, TypeError, "players must be an int, not str"),
        ((2,), {"cards": 0}, ValueError, "cards must be at least 1, got 0"),
        ((2,), {"board": 6}, ValueError, "board must be 0 to 5 cards, got 6"),
        ((2,), {"board": -1}, ValueError, "board must be at least 0, got -1"),
        ((2,), {"seed": -1}, ValueError, "seed must be from 0 to 2**64 - 1, got -1"),
        ((2,), {"seed": 1.5}, TypeError, "seed must be an int, not float"),
        ((2, "stud"), {}, ValueError, f"'stud' is not a game: use one of {GAME_NAMES}"),
        ((12, "plo"), {}, ValueError, "12 hands of 4 cards and a board of 5 need 53 cards; a deck has 52"),
        ((1,), {"cards": 48}, ValueError, "1 hands of 48 cards and a board of 5 need 53 cards; a deck has 52"),
    ],
)
def test_impossible_deals_are_refused(args, kwargs, error, message):
    with pytest.raises(error) as raised:
        corvu.deal(*args, **kwargs)
    assert str(raised.value) == message


def test_the_whole_deck_can_be_dealt():
    hands, board = corvu.deal(13, "plo", seed=1, board=0)
    assert len({card for hand in hands for card in hand}) == 52
    assert board == []
