"""Hand classes from the package: classify and classify_many agree, known hands get their classes, bad input is
refused as evaluate refuses it, and a class is a value. The rules themselves are checked hand by hand against a
brute-force reference in tests/cpp/hand_class_test.cpp."""

import json
import pickle

import numpy
import pytest

import corvu
from corvu._game import SHORT_DECK
from corvu._weights import combo_masks, combo_texts, met_weights

PUBLIC_CLASSES = (
    "straight flush",
    "quads",
    "full house",
    "flush",
    "straight",
    "top set",
    "set",
    "trips",
    "top two pair",
    "two pair",
    "overpair",
    "top pair, top kicker",
    "top pair, good kicker",
    "top pair, weak kicker",
    "pocket pair below top card",
    "second pair",
    "weak pair",
    "underpair",
    "overcards",
    "ace high",
    "nothing",
)
PUBLIC_FLAGS = (
    "flush draw",
    "nut flush draw",
    "open-ended straight draw",
    "gutshot",
    "combo draw",
    "backdoor flush draw",
    "backdoor straight draw",
    "wrap",
    "nuts",
)


def test_the_public_names():
    assert corvu.MADE_CLASSES == PUBLIC_CLASSES
    assert corvu.DRAW_FLAGS == PUBLIC_FLAGS


@pytest.mark.parametrize(
    ("hand", "board", "game", "made", "draws"),
    [
        # The examples the rules give: an untouched board pair never lifts a class.
        ("QsQd", "Ks Kd 7c", "holdem", "pocket pair below top card", ()),
        ("As7c", "Ks Kd 7d", "holdem", "second pair", ()),
        ("2c2d", "As Ks Qs Js Ts", "holdem", "underpair", ()),
        ("AhKh", "Kd 7h 2h", "holdem", "top pair, top kicker", ("flush draw", "nut flush draw")),
        ("KhJh", "Kd 7h 2h", "holdem", "top pair, good kicker", ("flush draw",)),
        ("Kh9c", "Kd 7h 2h", "holdem", "top pair, weak kicker", ("backdoor flush draw",)),
        ("QhJh", "Th 9c 2h", "holdem", "overcards", ("combo draw", "flush draw", "open-ended straight draw")),
        ("9c6d", "Ts 8h 2d", "holdem", "nothing", ("gutshot",)),
        ("Ah5d", "4c 3h Kd", "holdem", "ace high", ("gutshot",)),
        ("7c7d", "7s Kd 2h", "holdem", "set", ()),
        ("Kc7d", "Ks 7h 2h", "holdem", "top two pair", ()),
        ("Kc2d", "Ks 7h 2h", "holdem", "two pair", ()),
        ("Kc2d", "Ks Kh 2h 7d", "holdem", "full house", ()),
        ("Ac9d", "9s 9h 2h 7d", "holdem", "trips", ()),
        ("5c4d", "3s 2h Ah", "holdem", "straight", ()),
        ("AhKh", "Qh Jh Th", "holdem", "straight flush", ()),
        ("JsTs8d7d", "9h 6c 2d", "plo", "overcards", ("wrap",)),
        ("KsKd7c7d", "Kh 7h 2c", "plo", "top set", ()),
        ("AhKhQdJd", "Th 9h 2c", "plo", "overcards", ("flush draw", "nut flush draw", "wrap")),
        # Short deck: A-6-7-8-9 is a straight; where trips beat a straight a set draws to none.
        ("Ah9d", "8s 7c 6h", "shortdeck", "straight", ()),
        ("7c7d", "7s 8d 9h", "shortdeck", "set", ()),
        ("7c7d", "7s 8d 9h", "shortdeck-straight", "set", ("backdoor straight draw",)),
        ("AcTd", "8s 7c 6h", "shortdeck", "overcards", ("gutshot",)),  # only a nine: 6-7-8-9-T or A-6-7-8-9
        ("KhQh", "Ah Th 6c", "shortdeck", "nothing", ("combo draw", "flush draw", "nut flush draw", "gutshot")),
        ("AsKsQhJd9c", "Ts 9s 2d", "plo5", "second pair", ("flush draw", "nut flush draw", "wrap")),
        ("As2sKhQd", "5s 8h Kd", "plo8", "top pair, top kicker", ()),  # classed by its high hand
    ],
)
def test_known_hands(hand, board, game, made, draws):
    found = corvu.classify(hand, board, game=game)
    assert (found.made, found.draws) == (made, draws)
    board_mask = numpy.array([corvu.mask(board)], dtype=numpy.uint64)
    code = corvu.classify_many(numpy.array([corvu.mask(hand)], dtype=numpy.uint64), board_mask, game=game)
    assert corvu.HandClass.from_code(int(code[0]), game) == found


def test_short_deck_codes_agree_and_refuse_low_cards():
    board = "Ts 9h 6d"
    left = corvu.cards(SHORT_DECK & ~corvu.mask(board))
    holes = numpy.array([corvu.mask([a, b]) for i, a in enumerate(left) for b in left[i + 1 :]], dtype=numpy.uint64)
    for game in ("shortdeck", "shortdeck-straight"):
        codes = corvu.classify_many(holes, numpy.full(len(holes), corvu.mask(board), dtype=numpy.uint64), game=game)
        for hole, code in zip(holes.tolist(), codes.tolist(), strict=True):
            assert corvu.HandClass.from_code(code, game) == corvu.classify(hole, board, game=game)
    with pytest.raises(ValueError, match="'5h' is not in the short deck"):
        corvu.classify("5h6c", board, game="shortdeck")
    with pytest.raises(ValueError, match=r"holes\[0\] and boards\[0\] must hold cards of the game's deck"):
        corvu.classify_many(
            numpy.array([corvu.mask("5h6c")], dtype=numpy.uint64),
            numpy.array([corvu.mask(board)], dtype=numpy.uint64),
            game="shortdeck",
        )


def test_omaha_nuts_and_straight_outs():
    top_set = corvu.classify("KsKd7c7d", "Kh 7h 2c", game="plo")
    assert (top_set.nuts, top_set.straight_outs) == (True, 0)
    # The same set on a board with a straight possible is no longer the nuts.
    assert corvu.classify("KsKd7c7d", "Kh Qh Jc", game="plo").nuts is False
    wrap = corvu.classify("JsTs8d7d", "9h 6c 2d", game="plo")
    assert wrap.straight_outs == 13  # fives, sevens, eights, tens: 4 + 3 + 3 + 3 unseen
    assert corvu.classify("AhKh", "Kd 7h 2h").nuts is None


def test_classify_many_agrees_with_classify_on_every_hand():
    for game, board in (("holdem", "Ts 9h 2d"), ("holdem", "Ah Kh 5c 5d"), ("holdem", "Qs Js Ts 2d 2c")):
        board_mask = corvu.mask(board)
        hands = [
            hand
            for hand, _ in corvu.Range(
                "22+,A2s+,K2s+,Q2s+,J2s+,T2s+,92s+,82s+,72s+,62s+,52s+,42s+,32s,"
                "A2o+,K2o+,Q2o+,J2o+,T2o+,92o+,82o+,72o+,62o+,52o+,42o+,32o"
            )
        ]
        masks = combo_masks(hands)
        masks = masks[(masks & numpy.uint64(board_mask)) == 0]
        codes = corvu.classify_many(masks, numpy.full(len(masks), board_mask, dtype=numpy.uint64), game=game)
        threaded = corvu.classify_many(masks, numpy.full(len(masks), board_mask, dtype=numpy.uint64), threads=3)
        assert (codes == threaded).all()
        for hand, code in zip(masks.tolist(), codes.tolist(), strict=False):
            assert corvu.HandClass.from_code(code) == corvu.classify(hand, board_mask), corvu.cards(hand)
    # Omaha on mixed boards, the nuts worked out per run of equal boards.
    rng = numpy.random.default_rng(5)
    picks = numpy.argsort(rng.random((60, 52)), axis=1).astype(numpy.uint64)
    holes = numpy.bitwise_or.reduce(numpy.uint64(1) << picks[:, :4], axis=1)
    boards = numpy.bitwise_or.reduce(numpy.uint64(1) << picks[:, 4:7], axis=1)
    boards[::3] = boards[0]  # runs of one board among others
    keep = (holes & boards) == 0
    codes = corvu.classify_many(holes[keep], boards[keep], game="plo")
    for hole, board, code in zip(holes[keep].tolist(), boards[keep].tolist(), codes.tolist(), strict=False):
        assert corvu.HandClass.from_code(code, "plo") == corvu.classify(hole, board, game="plo")


@pytest.mark.parametrize(
    ("hand", "board", "game"),
    [
        ("AhKhQh", "Ts 9s 2d", "holdem"),
        ("AhKh", "Ts 9s", "holdem"),
        ("AhKh", "Ah 9s 2d", "holdem"),
        ("AhKh", "Zs 9s 2d", "holdem"),
        ("AhKh", "Ts 9s 2d", "plo"),
        ("AhKh", "Ts 9s 2d", "stud"),
        (["Ah", 3.5], "Ts 9s 2d", "holdem"),
    ],
)
def test_bad_input_is_refused_as_evaluate_refuses_it(hand, board, game):
    with pytest.raises(Exception) as expected:
        corvu.evaluate(hand, board, game=game)
    with pytest.raises(type(expected.value)) as found:
        corvu.classify(hand, board, game=game)
    assert str(found.value) == str(expected.value)


def test_classify_needs_a_board():
    with pytest.raises(ValueError, match="the board has 0 cards; give 3, 4 or 5"):
        corvu.classify("AhKh", "")


@pytest.mark.parametrize(
    ("holes", "boards", "game", "message"),
    [
        ([3, 7 << 8], [7 << 4, 7 << 20], "holdem", r"holes\[1\] must hold 2 cards"),
        ([3, 3], [7 << 4, 3 << 4], "holdem", r"boards\[1\] must hold 3 to 5 cards"),
        ([3, 3 << 4], [7 << 4, 7 << 4], "holdem", r"holes\[1\] and boards\[1\] share a card"),
        ([3], [7 << 4], "plo", r"holes\[0\] must hold 4 cards"),
        ([3, 3], [7 << 4], "holdem", "2 holes but 1 boards"),
    ],
)
def test_classify_many_names_the_bad_pair(holes, boards, game, message):
    with pytest.raises(ValueError, match=message):
        corvu.classify_many(numpy.array(holes, dtype=numpy.uint64), numpy.array(boards, dtype=numpy.uint64), game=game)


def test_classify_many_out_and_kinds():
    holes = numpy.array([corvu.mask("AhKh")] * 3, dtype=numpy.uint64)
    boards = numpy.array([corvu.mask("Kd7h2h")] * 3, dtype=numpy.uint64)
    out = numpy.zeros(3, dtype=numpy.uint32)
    assert corvu.classify_many(holes, boards, out=out) is out
    assert corvu.HandClass.from_code(int(out[2])).made == "top pair, top kicker"
    with pytest.raises(TypeError, match="out must be a contiguous numpy array of uint32"):
        corvu.classify_many(holes, boards, out=numpy.zeros(3, dtype=numpy.int64))
    with pytest.raises(TypeError, match="holes must hold integer card masks"):
        corvu.classify_many(holes.astype(float), boards)
    assert corvu.classify_many([], []).shape == (0,)


def test_a_class_is_a_value():
    found = corvu.classify("AhKh", "Kd 7h 2h")
    assert pickle.loads(pickle.dumps(found)) == found
    assert hash(found) == hash(corvu.classify("AhKh", "Kd 7h 2h"))
    assert json.loads(json.dumps(found.to_dict())) == {
        "made": "top pair, top kicker",
        "draws": ["flush draw", "nut flush draw"],
        "nuts": None,
        "straight_outs": None,
    }
    assert str(found) == "top pair, top kicker; flush draw, nut flush draw"
    assert str(corvu.classify("KsKd7c7d", "Kh 7h 2c", game="plo")) == "top set, the nuts"


def test_combo_helpers_round_trip():
    hands = [hand for hand, _ in corvu.Range("AA,KQs,72o")]
    masks = combo_masks(hands)
    assert masks.tolist() == [corvu.mask(hand) for hand in hands]
    assert combo_texts(masks, 2) == hands
    omaha = ["AsKsQhJh", "Td9d8c2c"]
    assert combo_texts(combo_masks(omaha), 4) == omaha


def test_met_weights_against_counting():
    rng = numpy.random.default_rng(3)
    for cards, text, game in ((2, "22+,A2s+,KTo+", "holdem"), (4, "AA**,KQJT,T9T9ds", "plo")):
        villain = corvu.Range(text, game).weights()
        villain = {hand: weight * rng.uniform(0.2, 1.0) for hand, weight in villain.items()}
        heroes = list(corvu.Range(text, game).weights())[::7]
        found = met_weights(
            numpy.array(heroes, dtype=numpy.uint64),
            numpy.array(list(villain), dtype=numpy.uint64),
            numpy.array(list(villain.values())),
            cards,
        )
        counted = [sum(w for v, w in villain.items() if not v & hero) for hero in heroes]
        assert found == pytest.approx(counted, abs=1e-9)
