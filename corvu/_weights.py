"""How a range's aggregate equity weights its combos, and combo masks and texts in bulk.

A combo's equity against the other range averages over the opposing combos it
shares no card with, each by its weight; the aggregate weights the combo by
its own weight times the total weight of those opposing combos ("the weight it
meets"). Grouping combos with the same weights makes their groups recombine
into the aggregate.
"""

from __future__ import annotations

from collections.abc import Sequence
from itertools import combinations

import numpy
import numpy.typing as npt

from _corvu.card import Card

Masks = npt.NDArray[numpy.uint64]
Floats = npt.NDArray[numpy.float64]

_CARD_TEXT = [str(Card.from_id(card)) for card in range(52)]
_RANK_OF_CHAR = numpy.full(256, -1, dtype=numpy.int64)
_SUIT_OF_CHAR = numpy.full(256, -1, dtype=numpy.int64)
for _index, _char in enumerate("23456789TJQKA"):
    _RANK_OF_CHAR[ord(_char)] = _RANK_OF_CHAR[ord(_char.lower())] = _index
for _index, _char in enumerate("cdhs"):
    _SUIT_OF_CHAR[ord(_char)] = _SUIT_OF_CHAR[ord(_char.upper())] = _index


def card_ids(masks: Masks, cards: int) -> npt.NDArray[numpy.int64]:
    """The card ids of masks of ``cards`` cards each, one row per mask, ascending.

    >>> card_ids(numpy.array([0b101, 0b110], dtype=numpy.uint64), 2).tolist()
    [[0, 2], [1, 2]]
    """
    rest = masks.astype(numpy.uint64, copy=True)
    ids = numpy.empty((len(rest), cards), dtype=numpy.int64)
    for column in range(cards):
        lowest = rest & (~rest + numpy.uint64(1))
        ids[:, column] = numpy.log2(lowest.astype(numpy.float64)).astype(numpy.int64)  # powers of two are exact
        rest ^= lowest
    return ids


def combo_masks(texts: Sequence[str]) -> Masks:
    """The masks of combo texts written as the package writes them ("AhKh").

    >>> combo_masks(["2c3c", "As2d"]).tolist() == [0b11, (1 << 51) | (1 << 13)]
    True
    """
    if not texts:
        return numpy.zeros(0, dtype=numpy.uint64)
    raw = numpy.array(texts, dtype=numpy.bytes_)
    chars = raw.view(numpy.uint8).reshape(len(raw), raw.dtype.itemsize)
    ids = _RANK_OF_CHAR[chars[:, 0::2]] + 13 * _SUIT_OF_CHAR[chars[:, 1::2]]
    masks: Masks = numpy.bitwise_or.reduce(numpy.uint64(1) << ids.astype(numpy.uint64), axis=1)
    return masks


def combo_texts(masks: Masks, cards: int) -> list[str]:
    """The texts of masks of ``cards`` cards each, high ranks first ("AhKh"), as ``combo_text`` writes them.

    >>> combo_texts(numpy.array([(1 << 51) | (1 << 13)], dtype=numpy.uint64), 2)
    ['As2d']
    """
    ids = card_ids(masks, cards)
    order = numpy.argsort(-((ids % 13) * 64 + ids), axis=1, kind="stable")
    ordered = numpy.take_along_axis(ids, order, axis=1).tolist()
    return ["".join(_CARD_TEXT[card] for card in row) for row in ordered]


def _subset_keys(ids: npt.NDArray[numpy.int64], columns: tuple[int, ...]) -> npt.NDArray[numpy.int64]:
    key = numpy.zeros(len(ids), dtype=numpy.int64)
    for column in columns:
        key = key * 64 + ids[:, column]
    return key


def met_weights(masks: Masks, villain_masks: Masks, villain_weights: Floats, cards: int) -> Floats:
    """For each combo, the total weight of the villain combos that share no card with it.

    Counted by inclusion and exclusion over the combo's cards: the total,
    less the weight of the villains holding each card, plus those holding
    each pair of them, and so on.

    >>> villains = numpy.array([0b11, 0b1100], dtype=numpy.uint64)
    >>> met_weights(numpy.array([0b101, 0b11000], dtype=numpy.uint64), villains, numpy.array([1.0, 0.5]), 2).tolist()
    [0.0, 1.0]
    """
    met = numpy.full(len(masks), float(villain_weights.sum()))
    if not len(masks) or not len(villain_masks):
        return met
    hero_ids, villain_ids = card_ids(masks, cards), card_ids(villain_masks, cards)
    for size in range(1, cards + 1):
        subsets = list(combinations(range(cards), size))
        keys = numpy.concatenate([_subset_keys(villain_ids, columns) for columns in subsets])
        found, inverse = numpy.unique(keys, return_inverse=True)
        sums = numpy.bincount(inverse, weights=numpy.tile(villain_weights, len(subsets)))
        held = numpy.zeros(len(masks))
        for columns in subsets:
            key = _subset_keys(hero_ids, columns)
            at = numpy.minimum(numpy.searchsorted(found, key), len(found) - 1)
            held += numpy.where(found[at] == key, sums[at], 0.0)
        met += -held if size % 2 else held
    found_met: Floats = numpy.maximum(met, 0.0)  # rounding may leave -0.0000001 where nothing is met
    return found_met
