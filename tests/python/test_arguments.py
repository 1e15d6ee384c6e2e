"""Arguments the binding checks itself: texts with a NUL character, and
integers outside the range of the parameter they are given for."""

import pytest

from _corvu.canonicalize import (
    canonicalize_board_mask,
    canonicalize_hand_mask,
    canonicalize_hero_and_board_masks,
    generate_canonical_situations,
)
from _corvu.card import Card
from _corvu.deck import Deck
from _corvu.eval import evaluate_hand, evaluate_mask, judge
from _corvu.range import Combo, Range, try_parse_range
from _corvu.simulation import GameType, SimulationOptions, calculate_equity, calculate_range_equity
from _corvu.utils import mask_to_cards, mask_to_ids
from conftest import mask
from corvu import _native


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: Card.from_string("As\0zz"), "Card.from_string: text contains a NUL character"),
        (lambda: Card.from_string("\0"), "Card.from_string: text contains a NUL character"),
        (
            lambda: Range.from_string("KK**,AA**\0,QQ**", GameType.Plo),
            "Range.from_string: text contains a NUL character",
        ),
        (lambda: Range.from_string("AA\0,KK"), "Range.from_string: text contains a NUL character"),
    ],
)
def test_text_with_a_nul_character_is_refused(call, message):
    # The C functions read a text up to its NUL, so the rest would be lost.
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message


def test_try_parse_range_finds_no_range_in_a_text_with_a_nul():
    assert try_parse_range("AA\0") is None
    assert try_parse_range("AA,\0KK") is None
    assert try_parse_range("AA").size() == 6


U64 = "[0, 18446744073709551615]"
INT = "[-2147483648, 2147483647]"
TOO_BIG = 2**64
options = SimulationOptions()
holdem = Range.from_string("AA")


# Every integer parameter of the binding, each with a value just outside its range.
@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: Card(2**31, "s"), f"Card: rank must be in {INT}"),
        (lambda: Card.from_id(256), "Card.from_id: id must be in [0, 255]"),
        (lambda: Card.from_id(-1), "Card.from_id: id must be in [0, 255]"),
        (lambda: Deck().shuffle(-1), f"Deck.shuffle: seed must be in {U64}"),
        (lambda: Deck().shuffle(TOO_BIG), f"Deck.shuffle: seed must be in {U64}"),
        (lambda: Deck().deal(2**31), f"Deck.deal: n must be in {INT}"),
        (lambda: Deck().burn(-(2**31) - 1), f"Deck.burn: n must be in {INT}"),
        (lambda: Deck().has_cards(2**100), f"Deck.has_cards: n must be in {INT}"),
        (lambda: evaluate_mask(-1), f"evaluate_mask: card_mask must be in {U64}"),
        (lambda: evaluate_hand(TOO_BIG, 0), f"evaluate_hand: board_mask must be in {U64}"),
        (lambda: evaluate_hand(0, -1), f"evaluate_hand: hole_mask must be in {U64}"),
        (lambda: judge([mask("AsKs"), -1], 0), f"judge: player_hole_masks entries must be in {U64}"),
        (lambda: judge([], TOO_BIG), f"judge: board_mask must be in {U64}"),
        (lambda: Combo(-1), f"Combo: mask must be in {U64}"),
        (lambda: setattr(Combo(), "mask", TOO_BIG), f"Combo: mask must be in {U64}"),
        (lambda: holdem.valid_combos(-1), f"Range.valid_combos: dead_mask must be in {U64}"),
        (lambda: holdem.total_weight(TOO_BIG), f"Range.total_weight: dead_mask must be in {U64}"),
        (lambda: setattr(options, "iterations", 2**31), f"SimulationOptions: iterations must be in {INT}"),
        (lambda: setattr(options, "seed", -1), f"SimulationOptions: seed must be in {U64}"),
        (lambda: setattr(options, "threads", -(2**31) - 1), f"SimulationOptions: threads must be in {INT}"),
        (lambda: SimulationOptions.mc_random(2**31), f"SimulationOptions.mc_random: iterations must be in {INT}"),
        (lambda: SimulationOptions.mc_seeded(2**31, 1), f"SimulationOptions.mc_seeded: iterations must be in {INT}"),
        (lambda: SimulationOptions.mc_seeded(1, TOO_BIG), f"SimulationOptions.mc_seeded: seed must be in {U64}"),
        (lambda: calculate_equity([-1], 0, options), f"calculate_equity: hole_masks entries must be in {U64}"),
        (lambda: calculate_equity([], -1, options), f"calculate_equity: board_mask must be in {U64}"),
        (
            lambda: calculate_range_equity(holdem, holdem, TOO_BIG, options),
            f"calculate_range_equity: board_mask must be in {U64}",
        ),
        (lambda: mask_to_cards(-1), f"mask_to_cards: mask must be in {U64}"),
        (lambda: mask_to_ids(TOO_BIG), f"mask_to_ids: mask must be in {U64}"),
        (
            lambda: canonicalize_hero_and_board_masks(-1, 0),
            f"canonicalize_hero_and_board_masks: hero_mask must be in {U64}",
        ),
        (
            lambda: canonicalize_hero_and_board_masks(0, -5),
            f"canonicalize_hero_and_board_masks: board_mask must be in {U64}",
        ),
        (lambda: canonicalize_board_mask(-1), f"canonicalize_board_mask: board_mask must be in {U64}"),
        (lambda: canonicalize_hand_mask(TOO_BIG), f"canonicalize_hand_mask: hero_mask must be in {U64}"),
        (
            lambda: generate_canonical_situations(2**31),
            f"generate_canonical_situations: board_size must be in {INT}",
        ),
        (
            lambda: _native.canonical_situation_count(-(2**63)),
            f"canonical_situation_count: board_size must be in {INT}",
        ),
    ],
)
def test_integer_out_of_range_names_the_parameter_and_its_range(call, message):
    with pytest.raises(OverflowError) as raised:
        call()
    assert str(raised.value) == message


def test_integers_in_range_and_other_types_are_read_as_before():
    class Index:
        def __index__(self):
            return 42

    deck = Deck()
    deck.shuffle(Index())
    again = Deck()
    again.shuffle(42)
    assert deck.card_ids == again.card_ids
    assert Deck().deal(True) == Deck().deal(1)
    assert SimulationOptions.mc_seeded(2**31 - 1, 2**64 - 1).seed == 2**64 - 1
    for wrong in (1.0, "1", None):
        with pytest.raises(TypeError):
            Deck().deal(wrong)
