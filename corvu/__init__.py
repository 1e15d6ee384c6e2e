"""corvu: poker hand evaluation, ranges, equity and suit canonicalization.

Text in, answers out: ``corvu.evaluate("AhKh", "QhJhTh")``,
``corvu.equity("AhKh", "QQ+,AKs")``, and NumPy batches:
``corvu.evaluate_many(masks)``. The compiled engine is ``_corvu``; the
command line is ``python -m corvu``.
"""

from importlib.metadata import version as _version

try:
    from corvu import _native  # noqa: F401 - the compiled helpers, installed with the package
except ImportError as error:
    # The usual cause: Python found the checkout's sources (the current
    # directory comes first on its path), which hold no compiled helpers.
    raise ImportError(
        f"corvu's compiled helpers are missing from {__path__[0]}: install the package "
        "(pip install .) and, inside its source checkout, run Python with -P"
    ) from error

from _corvu.deck import Deck
from _corvu.eval import HandCategory
from _corvu.simulation import GameType
from corvu._batch import (
    canonical_boards,
    canonical_situations,
    evaluate_many,
    evaluate_omaha_many,
    evaluate_plo_many,
    random_masks,
)
from corvu._breakdown import Breakdown, ClassRow, breakdown
from corvu._canon import canonical_board, canonical_hand, canonical_situation_count, hand_class
from corvu._cards import Card, CardsLike, Mask, cards, mask
from corvu._classify import DRAW_FLAGS, MADE_CLASSES, HandClass, classify, classify_many
from corvu._dealer import Deal, deal
from corvu._equity import Equity, equity
from corvu._hand import Hand, HiLoHand, LowHand, evaluate, showdown
from corvu._outs import Outs, OutsRow, outs
from corvu._range import Range
from corvu._range_equity import RangeEquity, range_equity
from corvu._ranking import starting_hands

# Public classes live in private modules; pickles and reprs name them by their
# public home, so moving code between modules never breaks a saved pickle.
for _public in (
    Breakdown,
    Card,
    ClassRow,
    Deal,
    Equity,
    Hand,
    HandClass,
    HiLoHand,
    LowHand,
    Mask,
    Outs,
    OutsRow,
    Range,
    RangeEquity,
):
    _public.__module__ = __name__
del _public

__all__ = [
    "DRAW_FLAGS",
    "MADE_CLASSES",
    "Breakdown",
    "Card",
    "CardsLike",
    "ClassRow",
    "Deal",
    "Deck",
    "Equity",
    "GameType",
    "Hand",
    "HandCategory",
    "HandClass",
    "HiLoHand",
    "LowHand",
    "Mask",
    "Outs",
    "OutsRow",
    "Range",
    "RangeEquity",
    "breakdown",
    "canonical_board",
    "canonical_boards",
    "canonical_hand",
    "canonical_situation_count",
    "canonical_situations",
    "cards",
    "classify",
    "classify_many",
    "deal",
    "equity",
    "evaluate",
    "evaluate_many",
    "evaluate_omaha_many",
    "evaluate_plo_many",
    "hand_class",
    "mask",
    "outs",
    "random_masks",
    "range_equity",
    "showdown",
    "starting_hands",
]

# Written once, in project(VERSION) of CMakeLists.txt, and read from there into
# the package metadata.
__version__ = _version("corvu")
