"""Suit-canonical forms of boards and hands, checked against every renaming of suits."""

from itertools import combinations, permutations

import pytest

import corvu
from corvu._game import SHORT_DECK

SUITS = "cdhs"


def renamed(cards, order):
    """The cards with suit SUITS[i] renamed to order[i]."""
    return [corvu.Card.from_string(f"{str(card)[0]}{order[SUITS.index(str(card)[1])]}") for card in cards]


def renamings(cards):
    return [renamed(cards, "".join(order)) for order in permutations(SUITS)]


@pytest.mark.parametrize("board", ["Kd5dKc7c", "AhKd2h", "2c3c4c5c6c", "AsKsQsJs", "Th", "", "9h9d9s2c2h"])
def test_a_board_and_every_renaming_of_its_suits_share_one_canonical_form(board):
    cards = corvu.cards(board)
    canonical = corvu.canonical_board(cards)
    assert all(corvu.canonical_board(other) == canonical for other in renamings(cards))
    # It is itself one of the renamings, listed suit by suit, clubs first, high ranks first.
    assert sorted(canonical) in [sorted(other) for other in renamings(cards)]
    assert canonical == sorted(canonical, key=lambda card: (card.id // 13, -card.rank))


@pytest.mark.parametrize(
    ("hero", "board"), [("AdAh", "4c3d2h"), ("9h8h", "Th7h2c"), ("KsAs", ""), ("7c2d", "7h7s2c2h")]
)
def test_hero_and_board_are_renamed_together(hero, board):
    canonical = corvu.canonical_hand(hero, board)
    both = corvu.cards(hero) + corvu.cards(board)
    pairs = [(sorted(other[:2]), sorted(other[2:])) for other in renamings(both)]
    assert (sorted(canonical[0]), sorted(canonical[1])) in pairs
    for other in renamings(both):
        assert corvu.canonical_hand(other[:2], other[2:]) == canonical


def test_hand_classes_of_every_two_cards():
    sizes = {}
    for hand in combinations(range(52), 2):
        name = corvu.hand_class(list(hand))
        sizes[name] = sizes.get(name, 0) + 1
    assert len(sizes) == 169
    assert all(count == {2: 6}.get(len(name), 4 if name.endswith("s") else 12) for name, count in sizes.items())
    assert corvu.hand_class("Ah Kh") == "AKs"
    assert corvu.hand_class("2d7c") == "72o"


def test_situations_are_in_canonical_form_and_counted():
    situations = corvu.canonical_situations(3)
    assert corvu.canonical_situation_count(3) == len(situations) == 1_286_792
    for hero, board in situations[:: len(situations) // 500]:
        canonical = corvu.canonical_hand(int(hero), int(board))
        assert (corvu.mask(canonical[0]), corvu.mask(canonical[1])) == (hero, board)


def burnside(ranks, hero, board):
    """Suit classes of (hero, board) card sets from `ranks` ranks in four suits, by Burnside's lemma: the mean over
    the 24 suit permutations of the sets each fixes, which are unions of its card cycles (one per rank and suit
    cycle), each cycle in the hero, the board or neither."""
    total = 0
    for order in permutations(range(4)):
        lengths, seen = [], set()
        for suit in range(4):
            length = 0
            while suit not in seen:
                seen.add(suit)
                suit, length = order[suit], length + 1
            lengths += [length] * ranks if length else []
        ways = {(0, 0): 1}
        for length in lengths:
            grown = dict(ways)
            for (h, b), count in ways.items():
                for key in ((h + length, b), (h, b + length)):
                    if key[0] <= hero and key[1] <= board:
                        grown[key] = grown.get(key, 0) + count
            ways = grown
        total += ways.get((hero, board), 0)
    assert total % 24 == 0
    return total // 24


def test_short_deck_counts_match_burnside():
    assert burnside(13, 2, 3) == corvu.canonical_situation_count(3) == 1_286_792
    for size in (3, 4, 5):
        assert len(corvu.canonical_boards(size)) == burnside(13, 0, size)
        boards = corvu.canonical_boards(size, game="shortdeck")
        assert len(boards) == burnside(9, 0, size)
        assert all(int(board) & ~SHORT_DECK == 0 for board in boards)
    for size in (3, 4):
        assert corvu.canonical_situation_count(size, game="shortdeck") == burnside(9, 2, size)
    situations = corvu.canonical_situations(3, game="shortdeck-straight")
    assert len(situations) == 186_696
    for hero, board in situations[:: len(situations) // 300]:
        assert (int(hero) | int(board)) & ~SHORT_DECK == 0
        canonical = corvu.canonical_hand(int(hero), int(board), game="shortdeck")
        assert (corvu.mask(canonical[0]), corvu.mask(canonical[1])) == (hero, board)


def test_omaha_hands_are_renamed_with_their_board():
    forms = {
        tuple(map(str, corvu.canonical_hand(renamed(hero, order), renamed(board, order), game="plo5")[0]))
        for hero, board in [(corvu.cards("AsKsQhJd9c"), corvu.cards("Ts9s2d"))]
        for order in permutations(SUITS)
    }
    assert len(forms) == 1


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: corvu.canonical_board("5h6h7h", game="shortdeck"), "'5h' is not in the short deck"),
        (lambda: corvu.canonical_hand("AsKs", "5h6h7h", game="shortdeck"), "'5h' is not in the short deck"),
        (lambda: corvu.canonical_hand("AsKs", game="plo"), "the hero has 2 cards; a PLO hand has 4"),
        (
            lambda: corvu.canonical_situation_count(3, game="plo"),
            "canonical situations have two hero cards: use holdem, shortdeck or shortdeck-straight, not plo",
        ),
        (
            lambda: corvu.canonical_situations(3, game="plo6"),
            "canonical situations have two hero cards: use holdem, shortdeck or shortdeck-straight, not plo6",
        ),
        (lambda: corvu.canonical_boards(2), "canonical_boards: board_size must be 3 (flop), 4 (turn), or 5 (river)"),
        (lambda: corvu.canonical_board("2c3c4c5c6c7c"), "the board has 6 cards; give 0, 1, 2, 3, 4 or 5"),
        (lambda: corvu.canonical_hand("As"), "the hero has 1 card; a Hold'em hand has 2"),
        (lambda: corvu.canonical_hand("AsKs", "Ks2c3d"), "the hero and the board share Ks"),
        (lambda: corvu.canonical_hand("AsKs", "2c3c4c5c6c7c"), "the board has 6 cards; give 0, 1, 2, 3, 4 or 5"),
        (lambda: corvu.hand_class("AsKsQs"), "the hand has 3 cards; a Hold'em hand has 2"),
        (lambda: corvu.canonical_board("Zs"), "'Zs' is not a card"),
    ],
)
def test_errors_name_the_piece(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message


def test_situation_count_takes_a_board_size():
    with pytest.raises(TypeError, match="board_size must be an int, not str"):
        corvu.canonical_situation_count("3")
    with pytest.raises(ValueError, match=r"board_size must be 3 \(flop\), 4 \(turn\), or 5 \(river\)$"):
        corvu.canonical_situation_count(6)
