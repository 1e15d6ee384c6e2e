"""corvu: poker hand evaluation, ranges, equity and suit canonicalization.

Text in, answers out: ``corvu.evaluate("AhKh", "QhJhTh")``,
``corvu.equity("AhKh", "QQ+,AKs")``, and NumPy batches:
``corvu.evaluate_many(masks)``. The compiled engine is ``_corvu``; the
command line is ``python -m corvu``.
"""

from importlib.metadata import version as _version

from _corvu.deck import Deck
from _corvu.eval import HandCategory
from _corvu.simulation import GameType
from corvu._batch import canonical_situations, evaluate_many, evaluate_plo_many, random_masks
from corvu._canon import canonical_board, canonical_hand, canonical_situation_count, hand_class
from corvu._cards import Card, CardsLike, Mask, cards, mask
from corvu._dealer import Deal, deal
from corvu._equity import Equity, equity
from corvu._hand import Hand, evaluate, showdown
from corvu._range import Range
from corvu._range_equity import RangeEquity, range_equity
from corvu._ranking import starting_hands

# Public classes live in private modules; pickles and reprs name them by their
# public home, so moving code between modules never breaks a saved pickle.
for _public in (Card, Deal, Equity, Hand, Mask, Range, RangeEquity):
    _public.__module__ = __name__
del _public

__all__ = [
    "Card",
    "CardsLike",
    "Deal",
    "Deck",
    "Equity",
    "GameType",
    "Hand",
    "HandCategory",
    "Mask",
    "Range",
    "RangeEquity",
    "canonical_board",
    "canonical_hand",
    "canonical_situation_count",
    "canonical_situations",
    "cards",
    "deal",
    "equity",
    "evaluate",
    "evaluate_many",
    "evaluate_plo_many",
    "hand_class",
    "mask",
    "random_masks",
    "range_equity",
    "showdown",
    "starting_hands",
]

# Written once, in project(VERSION) of CMakeLists.txt, and read from there into
# the package metadata.
__version__ = _version("corvu")
