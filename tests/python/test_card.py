import pickle

import pytest

import _corvu
from _corvu.card import Card
from _corvu.utils import card_to_mask, cards_to_mask, mask_to_cards, mask_to_ids


def test_card_from_rank_and_suit():
    ace = Card(14, "s")
    assert (ace.id, ace.rank, ace.suit) == (51, 14, "s")
    assert str(ace) == ace.to_string() == "As"
    assert repr(ace) == "<Card As>"
    assert Card(14, "S") == ace
    assert Card(2, "c").id == 0
    assert Card(10, "d").id == 21


@pytest.mark.parametrize(
    ("make", "message"),
    [
        (lambda: Card(14, "x"), "Invalid suit char"),
        (lambda: Card(15, "s"), "Invalid rank or suit"),
        (lambda: Card(1, "s"), "Invalid rank or suit"),
        (lambda: Card(14, "sp"), "Expected a character, but multi-character string found"),
        (lambda: Card.from_string("1s"), "Invalid rank char"),
        (lambda: Card.from_string("xx"), "Invalid rank char"),
        (lambda: Card.from_string("Ax"), "Invalid suit char"),
        (lambda: Card.from_string("As "), "Card string must be 2 characters"),
        (lambda: Card.from_string(""), "Card string must be 2 characters"),
    ],
)
def test_bad_cards_raise_value_error(make, message):
    with pytest.raises(ValueError) as error:
        make()
    assert str(error.value) == message


def test_every_card_round_trips():
    for card_id in range(52):
        card = Card.from_id(card_id)
        assert Card.from_string(str(card)) == card
        assert Card.from_string(str(card).lower()) == card
        assert Card(card.rank, card.suit) == card
        assert pickle.loads(pickle.dumps(card)) == card
        assert hash(card) == card_id


def test_invalid_card():
    card = Card.from_id(200)
    assert (card.id, card.rank, card.suit, str(card), repr(card)) == (255, 10, "?", "Invalid", "<Card Invalid>")
    assert Card.from_id(52) == Card.from_id(255)
    with pytest.raises(OverflowError, match=r"^Card.from_id: id must be in \[0, 255\]$"):
        Card.from_id(256)
    with pytest.raises(OverflowError, match=r"^Card.from_id: id must be in \[0, 255\]$"):
        Card.from_id(-1)
    # Pickling rebuilds through the constructor, which refuses the "?" suit.
    with pytest.raises(ValueError, match="Invalid suit char"):
        pickle.loads(pickle.dumps(card))


def test_comparisons():
    cards = [Card.from_string(t) for t in ["2d", "Ac", "As", "2c"]]
    assert [str(c) for c in sorted(cards)] == ["2c", "Ac", "2d", "As"]
    assert Card.from_string("As") > Card.from_string("Ks")
    assert Card.from_string("As") != Card.from_string("Ks")
    with pytest.raises(TypeError):
        Card(14, "s") == 51  # noqa: B015 - the comparison itself raises
    with pytest.raises(TypeError):
        Card(14, "s") <= Card(13, "s")  # noqa: B015 - the comparison itself raises
    assert len({Card(14, "s"), Card.from_id(51), Card(13, "s")}) == 2


def test_mask_utilities():
    ace, two = Card.from_string("As"), Card.from_string("2c")
    assert card_to_mask(ace) == 1 << 51
    assert cards_to_mask([ace, two, ace]) == (1 << 51) | 1
    assert cards_to_mask([]) == 0
    assert cards_to_mask([Card.from_id(i) for i in range(52)] * 2) == (1 << 52) - 1  # beyond the stack buffer
    assert mask_to_cards((1 << 51) | 1 | (1 << 60)) == [two, ace]
    assert mask_to_ids((1 << 51) | 1) == [0, 51]
    assert mask_to_cards(0) == []
    assert mask_to_ids(0) == []
    assert mask_to_ids(1 << 60) == []
    assert mask_to_ids((1 << 64) - 1) == list(range(52))
    with pytest.raises(ValueError, match=r"^card_to_mask: invalid Card id$"):
        card_to_mask(Card.from_id(255))
    with pytest.raises(ValueError, match=r"^cards_to_mask: invalid Card id$"):
        cards_to_mask([ace, Card.from_id(255)])
    with pytest.raises(OverflowError, match=r"^mask_to_ids: mask must be in \[0, 18446744073709551615\]$"):
        mask_to_ids(-1)


def test_each_exception_carries_its_own_message():
    with pytest.raises(ValueError, match=r"^Invalid rank char$"):
        Card.from_string("Zs")
    assert Card.from_string("Ks").id == 50
    with pytest.raises(ValueError, match=r"^Invalid suit char$"):
        Card.from_string("Kx")
    assert _corvu.utils.card_to_mask(Card.from_string("Ks")) == 1 << 50
