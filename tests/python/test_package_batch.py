"""NumPy batches: every strength equals a single evaluation, and a bad hand is named by its index."""

import numpy
import pytest

import _corvu
import corvu


def random_masks(rng, rows, cards):
    picks = numpy.argsort(rng.random((rows, 52)), axis=1)[:, :cards].astype(numpy.uint64)
    return numpy.bitwise_or.reduce(numpy.uint64(1) << picks, axis=1)


@pytest.fixture
def rng():
    return numpy.random.default_rng(13)


@pytest.mark.parametrize("cards", [5, 6, 7])
def test_evaluate_many_equals_single_evaluations(rng, cards):
    masks = random_masks(rng, 3000, cards)
    expected = [corvu.evaluate(int(mask)).strength for mask in masks]
    assert corvu.evaluate_many(masks).tolist() == expected
    # Slices over several threads, read in place from a strided view or a plain list alike.
    assert corvu.evaluate_many(masks, threads=3).tolist() == expected
    assert corvu.evaluate_many(masks[::2]).tolist() == expected[::2]
    assert corvu.evaluate_many([int(mask) for mask in masks[:10]]).tolist() == expected[:10]


def test_evaluate_many_on_millions_splits_and_agrees(rng):
    masks = numpy.tile(random_masks(rng, 1000, 7), 2500)  # 2.5 million: more than one thread's share
    strengths = corvu.evaluate_many(masks)
    assert strengths.dtype == numpy.uint32
    assert strengths.shape == masks.shape
    assert (strengths == numpy.tile(corvu.evaluate_many(masks[:1000], threads=1), 2500)).all()


@pytest.mark.parametrize(
    ("masks", "error", "message"),
    [
        ([31, 3, 127], ValueError, r"masks\[1\] must hold 5 to 7 cards"),
        ([31, 127, 255], ValueError, r"masks\[2\] must hold 5 to 7 cards"),
        ([[31]], ValueError, "masks must be a 1-D array, got 2 dimensions"),
        (numpy.array([31, -1]), ValueError, r"masks\[1\] is negative"),
        (numpy.array([31.0]), TypeError, "masks must hold integer card masks, not float64"),
    ],
)
def test_evaluate_many_errors(masks, error, message):
    with pytest.raises(error, match=message):
        corvu.evaluate_many(masks)
    with pytest.raises(TypeError, match="threads must be an int, not str"):
        corvu.evaluate_many([127], threads="2")


def test_a_bad_hand_far_into_a_threaded_batch_is_named_by_its_own_index():
    masks = numpy.full(3_000_000, 127, dtype=numpy.uint64)
    masks[2_500_001] = 3
    with pytest.raises(ValueError, match=r"masks\[2500001\] must hold 5 to 7 cards"):
        corvu.evaluate_many(masks, threads=2)


def test_evaluate_many_into_a_given_array(rng):
    masks = random_masks(rng, 100, 7)
    out = numpy.zeros(100, dtype=numpy.uint32)
    assert corvu.evaluate_many(masks, out=out) is not None
    assert out.tolist() == corvu.evaluate_many(masks).tolist()
    with pytest.raises(ValueError, match="out must be a writeable 1-D array of 100 uint32"):
        corvu.evaluate_many(masks, out=out[:99])
    with pytest.raises(TypeError, match="out must be a contiguous numpy array of uint32"):
        corvu.evaluate_many(masks, out=numpy.zeros(100, dtype=numpy.int64))


@pytest.mark.parametrize(
    ("bad", "threads"),
    [
        (0, 1),
        (700, 1),
        (2_500_001, 1),
        (10, 2),  # in the first thread's part of a round
        (65_536 + 10, 2),  # in the second thread's part: the first part is kept
        (2_097_152 + 5, 2),  # in a later round
        (3_145_727, 2),  # the very last mask
    ],
)
def test_a_bad_mask_leaves_out_untouched_from_its_index_on(bad, threads):
    """out[:i] may hold strengths (the right ones), out[i:] keeps what it held."""
    masks = numpy.tile(numpy.array([127, 0b11111 << 20, 0b1111111 << 45], dtype=numpy.uint64), 1_048_576)
    masks[bad] = 0b1111  # four cards
    if bad + 1 < len(masks):
        masks[-1] = 0  # a later bad mask: the first is named
    sentinel = numpy.uint32(0xDEADBEEF)
    out = numpy.full(len(masks), sentinel, dtype=numpy.uint32)
    with pytest.raises(ValueError, match=rf"masks\[{bad}\] must hold 5 to 7 cards"):
        corvu.evaluate_many(masks, threads=threads, out=out)
    assert (out[bad:] == sentinel).all()
    written = out[:bad] != sentinel
    expected = corvu.evaluate_many(masks[:bad], threads=1) if bad else out[:0]
    assert (out[:bad][written] == expected[written]).all()


def test_a_bad_omaha_hand_leaves_out_untouched_from_its_index_on():
    hole, board = corvu.mask("AhKhQdJd"), corvu.mask("QhJhTh3c4c")
    holes = numpy.full(2_500_000, hole, dtype=numpy.uint64)
    boards = numpy.full(2_500_000, board, dtype=numpy.uint64)
    boards[1_000_000] = corvu.mask("QhJhAh3c4c")  # shares Ah with its hole
    out = numpy.zeros(2_500_000, dtype=numpy.uint32)
    with pytest.raises(ValueError, match=r"holes\[1000000\] and boards\[1000000\] share a card"):
        corvu.evaluate_plo_many(holes, boards, threads=2, out=out)
    assert not out[1_000_000:].any()
    assert set(numpy.unique(out[:1_000_000]).tolist()) <= {0, 0x9E0000}


def test_evaluate_many_of_nothing():
    assert corvu.evaluate_many(numpy.zeros(0, dtype=numpy.uint64)).tolist() == []


def test_evaluate_plo_many_equals_single_evaluations(rng):
    nine = numpy.argsort(rng.random((2000, 52)), axis=1)[:, :9].astype(numpy.uint64)
    holes = numpy.bitwise_or.reduce(numpy.uint64(1) << nine[:, :4], axis=1)
    boards = numpy.bitwise_or.reduce(numpy.uint64(1) << nine[:, 4:], axis=1)
    expected = [corvu.evaluate(int(h), int(b), game="plo").strength for h, b in zip(holes, boards, strict=False)]
    assert corvu.evaluate_plo_many(holes, boards).tolist() == expected
    boards[7] = holes[7]
    with pytest.raises(ValueError, match=r"\[7\]"):
        corvu.evaluate_plo_many(holes, boards)
    with pytest.raises(ValueError, match="2000 holes but 1999 boards"):
        corvu.evaluate_plo_many(holes, boards[1:])


def test_canonical_situations_are_the_engines():
    array = corvu.canonical_situations(3)
    assert array.shape == (1_286_792, 2)
    assert array.dtype == numpy.uint64
    listed = _corvu.canonicalize.generate_canonical_situations(3)
    assert len(listed) == len(array)
    assert set(map(tuple, array.tolist())) == set(listed)
    with pytest.raises(ValueError, match=r"^board_size must be 3, 4 or 5, got 6$"):
        corvu.canonical_situations(6)
    with pytest.raises(TypeError):
        corvu.canonical_situations("3")


def test_random_masks_hold_distinct_live_cards():
    dead = corvu.mask("AsAhKd")
    for cards in (1, 2, 5, 7, 25, 26, 49):
        hands = corvu.random_masks(20_000, cards=cards, seed=cards, dead="AsAh Kd")
        assert hands.dtype == numpy.uint64
        assert hands.shape == (20_000,)
        assert {int(hand).bit_count() for hand in hands} == {cards}
        assert not (hands & dead).any()
        assert not (hands >> numpy.uint64(52)).any()


def test_random_masks_are_uniform():
    # 2-card hands: each of the 1,326 appears 200 times on average. The chi-square
    # statistic (mean 1,325, standard deviation about 51) stays far from a fault's.
    hands = corvu.random_masks(265_200, cards=2, seed=11)
    _, counts = numpy.unique(hands, return_counts=True)
    assert len(counts) == 1326
    chi2 = float(((counts - 200.0) ** 2 / 200.0).sum())
    assert abs(chi2 - 1325) < 6 * 51
    # Each card alone: 7 of 52 in a 7-card hand.
    per_card = [int(((corvu.random_masks(52_000, seed=3) >> numpy.uint64(c)) & numpy.uint64(1)).sum()) for c in (0, 51)]
    assert all(abs(count - 7000) < 6 * 78 for count in per_card)


def test_random_masks_repeat_for_a_seed():
    first = corvu.random_masks(1000, seed=42)
    assert (first == corvu.random_masks(1000, seed=42)).all()
    assert not (first == corvu.random_masks(1000, seed=43)).all()
    # A longer array, cut over several threads, begins with the same hands.
    long = corvu.random_masks(3_000_000, seed=42)
    assert (long[:1000] == first).all()
    assert (corvu.random_masks(10, seed=2**64 - 1) == corvu.random_masks(10, seed=2**64 - 1)).all()
    unseeded = [corvu.random_masks(4) for _ in range(2)]
    assert not (unseeded[0] == unseeded[1]).all()
    assert corvu.random_masks(0).shape == (0,)


@pytest.mark.parametrize(
    ("kwargs", "error", "message"),
    [
        ({"n": -1}, ValueError, "n must not be negative, got -1"),
        ({"n": 1.5}, TypeError, "n must be an int, not float"),
        ({"n": 3, "cards": 0}, ValueError, "cards must be from 1 to 52 (the cards left beside the dead ones), got 0"),
        ({"n": 3, "cards": 51, "dead": "AsAh"}, ValueError, "cards must be from 1 to 50"),
        ({"n": 3, "seed": 2**64}, ValueError, "seed must be from 0 to 2**64 - 1, got 18446744073709551616"),
        ({"n": 3, "seed": "7"}, TypeError, "seed must be an int, not str"),
        ({"n": 3, "dead": "Zz"}, ValueError, "'Zz' is not a card"),
        ({"n": 10**30}, ValueError, "n must be below 2**63"),
    ],
)
def test_random_masks_refusals(kwargs, error, message):
    with pytest.raises(error) as raised:
        corvu.random_masks(**kwargs)
    assert str(raised.value).startswith(message)
