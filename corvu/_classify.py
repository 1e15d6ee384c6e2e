"""Made-hand classes and draws: what a hand makes of a board ("top pair, top kicker", "flush draw")."""

from __future__ import annotations

from dataclasses import dataclass
from functools import cache
from typing import Any

import numpy
import numpy.typing as npt

from _corvu.simulation import GameType
from corvu import _native
from corvu._batch import _mask_array, _out_array, _threads
from corvu._cards import CardsLike, mask
from corvu._deal import check_board, check_deal
from corvu._game import GameLike, game_type, is_omaha

MADE_CLASSES: tuple[str, ...] = tuple(_native.hand_class_names())
"""Every made-hand class, by class number (bits 0..7 of a class code)."""
DRAW_FLAGS: tuple[str, ...] = tuple(_native.draw_flag_names())
"""Every draw flag, by flag number (bit 8 + number of a class code)."""

CLASS_MASK = 0xFF
FLAG_SHIFT = 8
FLAG_MASK = 0xFFFF
STRAIGHT_OUTS_SHIFT = 24
_NUTS = DRAW_FLAGS.index("nuts")


@cache
def class_game(game: GameLike) -> GameType:
    """The game of a class question: any game (hi-lo games are classed by their high hand)."""
    return game_type(game)


def class_order(game: GameType) -> tuple[int, ...]:
    """The class numbers a game's hands can get, strongest first in the game's order."""
    return tuple(_native.hand_class_order(int(game)))


@cache
def flag_order(game: GameType) -> tuple[int, ...]:
    """A game's draw flag numbers in the order tables list them (nuts first in Omaha)."""
    return tuple(_native.draw_flag_order(int(game)))


@dataclass(frozen=True)
class HandClass:
    """What a hand makes of a board: its made-hand class and its draws.

    ``made`` is one of ``corvu.MADE_CLASSES``; ``draws`` the draw flags that
    apply, in the game's order (a nut flush draw is a flush draw too). In
    Omaha ``nuts`` says whether any hand of the cards left beats it now, and
    ``straight_outs`` counts the unseen cards that complete a straight; both
    are None in Hold'em.

    >>> classify("AhKh", "Kd 7h 2h")
    HandClass(made='top pair, top kicker', draws=('flush draw', 'nut flush draw'), nuts=None, straight_outs=None)
    >>> str(classify("JsTs8d7d", "9h 6c 2d", game="plo"))
    'overcards; wrap (13 straight outs)'
    """

    made: str
    draws: tuple[str, ...] = ()
    nuts: bool | None = None
    straight_outs: int | None = None

    @classmethod
    def from_code(cls, code: int, game: GameLike = "holdem") -> HandClass:
        """The class a code of :func:`classify_many` stands for.

        >>> HandClass.from_code(10 | 1 << 8)
        HandClass(made='overpair', draws=('flush draw',), nuts=None, straight_outs=None)
        """
        kind = class_game(game)
        flags = code >> FLAG_SHIFT & FLAG_MASK
        draws = tuple(DRAW_FLAGS[flag] for flag in flag_order(kind) if flag != _NUTS and flags >> flag & 1)
        if not is_omaha(kind):
            return cls(MADE_CLASSES[code & CLASS_MASK], draws)
        return cls(MADE_CLASSES[code & CLASS_MASK], draws, bool(flags >> _NUTS & 1), code >> STRAIGHT_OUTS_SHIFT)

    def to_dict(self) -> dict[str, Any]:
        """The class as plain data, ready for ``json.dumps``."""
        return {"made": self.made, "draws": list(self.draws), "nuts": self.nuts, "straight_outs": self.straight_outs}

    def __str__(self) -> str:
        parts = [self.made + (", the nuts" if self.nuts else "")]
        if self.draws:
            parts.append(", ".join(self.draws))
        if self.straight_outs:
            parts[-1] += f" ({self.straight_outs} straight outs)"
        return "; ".join(parts)


def classify(hand: CardsLike, board: CardsLike, game: GameLike = "holdem") -> HandClass:
    """The made-hand class and the draws of a hand on a board of 3 to 5 cards.

    Each hand gets one class, the first that applies: ``straight flush``,
    ``quads``, ``full house``, ``flush``, ``straight`` (the best hand's
    category, when a hole card plays in it); ``set`` (a pocket pair whose rank
    is on the board once; in Omaha ``top set`` when it is the top rank),
    ``trips``, ``top two pair``, ``two pair``, ``overpair``, ``top pair`` with a
    ``top``, ``good`` or ``weak kicker`` (the kicker's place among the ranks
    not on the board: first, second or third, lower), ``pocket pair below top
    card``, ``second pair``, ``weak pair``, ``underpair``, ``overcards``,
    ``ace high``, ``nothing``: from ``set`` on the classes say what the hole
    cards do with the board, whether or not they play. In Omaha the two hole
    cards of the best hand decide. Short deck reads the classes in its own
    order (a flush above a full house; in ``shortdeck`` a set or trips above a
    straight) and counts A-6-7-8-9 as its lowest straight; the hi-lo games
    are classed by their high hand.

    Draws, on boards of 3 or 4 cards: ``flush draw`` (four of a suit, a hole
    card among them), ``nut flush draw`` (holding the best card of the suit
    left), ``open-ended straight draw`` (two or more ranks would make a
    straight that takes a hole card; double gutshots too) and ``gutshot``
    (one), ``combo draw`` (a flush draw and a straight draw), and on the flop
    ``backdoor flush draw`` and ``backdoor straight draw`` (two cards away).
    A hand that already has a flush or a straight (or better) does not draw to
    one. Omaha: ``flush draw`` is two hole cards of a suit with two board
    cards of it; ``wrap`` (3 or more ranks complete a straight),
    ``open-ended straight draw`` (2), ``gutshot`` (1); plus ``nuts`` and
    ``straight_outs``. Bad input raises as :func:`evaluate` does.

    >>> classify("AsKd", "Ks 7d 2c").made
    'top pair, top kicker'
    >>> classify("QhJh", "Th 9c 2h").draws
    ('combo draw', 'flush draw', 'open-ended straight draw')
    >>> classify("2c2d", "As Ks Qs Js Ts").made
    'underpair'
    >>> classify("KsKd7c7d", "Kh 7h 2c", game="plo").nuts
    True
    >>> classify("Ah9d", "8s 7c 6h", game="shortdeck").made
    'straight'
    """
    kind = class_game(game)
    hole, board_mask = mask(hand), mask(board)
    check_board(board_mask, (3, 4, 5))
    check_deal([("the hand", hole)], kind, board=board_mask)
    return HandClass.from_code(_native.classify_hand(hole, board_mask, int(kind)), kind)


def classify_many(
    holes: npt.ArrayLike,
    boards: npt.ArrayLike,
    *,
    game: GameLike = "holdem",
    threads: int = 0,
    out: npt.NDArray[numpy.uint32] | None = None,
) -> npt.NDArray[numpy.uint32]:
    """The class code of every (hole, board) pair of two 1-D arrays of card masks.

    A code is a ``uint32``: bits 0..7 the made class (an index into
    ``corvu.MADE_CLASSES``), bits 8..23 the draw flags (bit ``8 + i`` for
    ``corvu.DRAW_FLAGS[i]``), bits 24..31 the Omaha straight outs (0 in
    Hold'em); ``HandClass.from_code`` reads one. Boards hold 3 to 5 cards;
    a bad pair raises ValueError naming its index. The interpreter lock is
    released and large arrays are split over ``threads`` threads (0: every
    core); ``out`` is as for :func:`evaluate_many`. In Omaha the nuts of a
    board are worked out once for each run of equal boards, so keep the hands
    of one board together.

    >>> import numpy
    >>> holes = numpy.array([mask("AsKd"), mask("QhJh")], dtype=numpy.uint64)
    >>> codes = classify_many(holes, numpy.array([mask("Ks7d2c"), mask("Th9c2h")], dtype=numpy.uint64))
    >>> [MADE_CLASSES[code & 0xFF] for code in codes]
    ['top pair, top kicker', 'overcards']
    >>> HandClass.from_code(int(codes[1])).draws
    ('combo draw', 'flush draw', 'open-ended straight draw')
    """
    kind = class_game(game)
    holes_array, boards_array = _mask_array(holes, "holes"), _mask_array(boards, "boards")
    return _native.classify_many(holes_array, boards_array, int(kind), _threads(threads), _out_array(out))
