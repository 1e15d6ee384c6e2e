import pickle

import pytest

from _corvu.card import Card
from _corvu.deck import Deck

SEED_42_ORDER = (
    "9hTh2c5d6sKc3sKs2s6d6c4hKhQdAsAc8sKdAhJd5hQh3c9c9s4c4sJh9d7sTd7cTcTs2h7d5c5s3dJsQc4dJc8c7h6h3hAdQs2d8h8d"
)


def test_new_deck_is_in_id_order_with_ace_of_spades_on_top():
    deck = Deck()
    assert deck.size() == 52
    assert not deck.empty()
    assert deck.card_ids == list(range(52))
    assert str(deck.cards[0]) == "2c"
    assert repr(deck).startswith("2c3c4c")
    assert repr(deck).endswith("QsKsAs")
    assert [str(c) for c in deck.deal()] == ["As"]
    assert [str(c) for c in deck.deal(2)] == ["Ks", "Qs"]


def test_seeded_shuffle_is_reproducible():
    deck = Deck()
    deck.shuffle(42)
    assert repr(deck) == SEED_42_ORDER
    assert str(deck.deal_one()) == "8d"
    a, b = Deck(), Deck()
    a.shuffle(7)
    b.shuffle(7)
    assert a.card_ids == b.card_ids
    b.shuffle(2**64 - 1)
    assert a.card_ids != b.card_ids
    with pytest.raises(OverflowError, match=r"^Deck.shuffle: seed must be in \[0, 18446744073709551615\]$"):
        a.shuffle(-1)


def test_unseeded_shuffle_and_reset():
    deck = Deck()
    deck.shuffle()
    assert sorted(deck.card_ids) == list(range(52))
    assert deck.card_ids != list(range(52))
    deck.deal(10)
    deck.reset(False)
    assert deck.card_ids == list(range(52))
    deck.reset()
    assert deck.size() == 52
    assert deck.card_ids != list(range(52))


def test_dealing_past_the_bottom():
    deck = Deck()
    assert len(deck.deal(60)) == 52
    assert deck.empty()
    assert deck.deal_one().id == 255
    assert deck.deal() == []
    assert deck.deal(1000) == []
    assert Deck().deal(0) == []
    assert Deck().deal(-5) == []
    three = Deck([Card.from_id(i) for i in (4, 5, 6)])
    assert [c.id for c in three.deal(53)] == [6, 5, 4]


def test_burn_remove_and_has_cards():
    deck = Deck()
    deck.burn()
    deck.burn(2)
    assert deck.size() == 49
    assert str(deck.deal_one()) == "Js"
    deck.remove_cards([Card.from_string("2c"), Card.from_string("2c"), Card.from_id(255)])
    assert deck.size() == 47
    assert deck.card_ids[0] == 1
    assert deck.has_cards()
    assert deck.has_cards(47)
    assert not deck.has_cards(48)
    empty = Deck([])
    assert not empty.has_cards()
    assert empty.has_cards(0)
    assert repr(empty) == ""


@pytest.mark.parametrize(
    ("cards", "message"),
    [
        ([Card(14, "s"), Card(14, "s")], "Deck::set_cards: duplicate card"),
        ([Card(14, "s"), Card.from_id(255)], "Deck::set_cards: invalid Card id"),
    ],
)
def test_bad_contents_raise_and_change_nothing(cards, message):
    with pytest.raises(ValueError) as error:
        Deck(cards)
    assert str(error.value) == message
    deck = Deck()
    deck.shuffle(1)
    before = deck.card_ids
    with pytest.raises(ValueError) as error:
        deck.set_cards(cards)
    assert str(error.value) == message
    assert deck.card_ids == before


def test_set_cards_and_copies():
    deck = Deck()
    deck.set_cards([Card.from_string(t) for t in ["2c", "Kd", "Ah"]])
    assert repr(deck) == "2cKdAh"
    assert str(deck.deal_one()) == "Ah"
    deck.shuffle(3)
    assert Deck(deck.cards).card_ids == deck.card_ids
    assert pickle.loads(pickle.dumps(deck)).card_ids == deck.card_ids
    with pytest.raises(TypeError):
        Deck([1, 2])
