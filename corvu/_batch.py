"""NumPy batches: many hands evaluated in one call, random hands, and the canonical situations as one array."""

from __future__ import annotations

import secrets

import numpy
import numpy.typing as npt

from corvu import _native
from corvu._canon import check_board_size, two_card_game
from corvu._cards import CardsLike, mask
from corvu._game import GameLike, game_key, game_type, is_hi_lo, is_omaha, is_short_deck


def _mask_array(values: npt.ArrayLike, name: str) -> npt.NDArray[numpy.uint64]:
    """A contiguous 1-D uint64 view of the values: the array itself when it already is one."""
    array = numpy.asarray(values)
    if array.ndim != 1:
        raise ValueError(f"{name} must be a 1-D array, got {array.ndim} dimensions")
    if array.size and array.dtype.kind not in "ui":
        raise TypeError(f"{name} must hold integer card masks, not {array.dtype}")
    if array.dtype.kind == "i" and array.size and array.min() < 0:
        raise ValueError(f"{name}[{int(numpy.argmin(array))}] is negative")
    return numpy.ascontiguousarray(array, dtype=numpy.uint64)


def _threads(threads: int) -> int:
    if not isinstance(threads, int) or isinstance(threads, bool):
        raise TypeError(f"threads must be an int, not {type(threads).__name__}")
    if not -(2**31) <= threads < 2**31:
        raise ValueError(f"threads must fit 32 bits, got {threads}")
    return threads


def _out_array(out: npt.NDArray[numpy.uint32] | None) -> npt.NDArray[numpy.uint32] | None:
    if out is not None and not (
        isinstance(out, numpy.ndarray) and out.dtype == numpy.uint32 and out.flags.c_contiguous
    ):
        raise TypeError("out must be a contiguous numpy array of uint32")
    return out


def evaluate_many(
    masks: npt.ArrayLike,
    *,
    threads: int = 0,
    out: npt.NDArray[numpy.uint32] | None = None,
    game: GameLike = "holdem",
) -> npt.NDArray[numpy.uint32]:
    """The packed strength of every 5- to 7-card Hold'em mask of a 1-D array (larger wins).

    ``game="shortdeck"`` (or ``"shortdeck-straight"``) scores short-deck hands
    instead: strengths equal ``corvu.evaluate(mask, game=...).strength``, and a
    card below six raises ValueError ("'5h' is not in the short deck").

    A contiguous ``uint64`` array is read in place; the interpreter lock is
    released, and large arrays are split over ``threads`` threads (0: as
    many as ``CORVU_NUM_THREADS`` says, else one per core; negative: this
    thread only). Strengths equal ``corvu.evaluate(mask).strength``. ``out``,
    a ``uint32`` array of the same length, receives them instead of a new
    array (reusing it spares the memory system a fresh array per batch).

    A mask that is not 5 to 7 cards raises ValueError naming its index ``i``;
    masks are checked as they are scored, so ``out[:i]`` may then hold
    strengths while ``out[i:]`` is untouched.

    >>> import numpy
    >>> from corvu import mask
    >>> strengths = evaluate_many(numpy.array([mask("AhKhQhJhTh"), mask("2c3d4h5s7c")], dtype=numpy.uint64))
    >>> strengths.dtype, bool(strengths[0] > strengths[1])
    (dtype('uint32'), True)
    """
    kind = game_type(game)
    if is_short_deck(kind):
        high, _ = _native.game_strengths(int(kind), _mask_array(masks, "masks"))
        return _into(high, _out_array(out))
    if kind != game_type("holdem"):
        raise ValueError(f"evaluate_many scores Hold'em and short deck; use evaluate_omaha_many for {game_key(kind)}")
    return _native.evaluate_many(_mask_array(masks, "masks"), _threads(threads), _out_array(out))


def _into(strengths: npt.NDArray[numpy.uint32], out: npt.NDArray[numpy.uint32] | None) -> npt.NDArray[numpy.uint32]:
    if out is None:
        return strengths
    if out.shape != strengths.shape:
        raise ValueError(f"out must be a writeable 1-D array of {len(strengths)} uint32")
    out[:] = strengths
    return out


def evaluate_omaha_many(
    holes: npt.ArrayLike, boards: npt.ArrayLike, *, game: GameLike = "plo"
) -> npt.NDArray[numpy.uint32] | tuple[npt.NDArray[numpy.uint32], npt.NDArray[numpy.uint32]]:
    """Strengths of every (hole, 5-card board) pair of two 1-D arrays in an Omaha game.

    ``game`` is "plo" (4 hole cards), "plo5", "plo6", or a hi-lo game ("plo8",
    "bigo"): those return two arrays, the high strengths and the low strengths
    (0 for no qualifying low; a larger one is a better low). High strengths
    are packed strengths, as ``corvu.evaluate(hole, board, game=...).strength``.

    >>> import numpy
    >>> from corvu import mask
    >>> holes = numpy.array([mask("AhKhQdJd9c")], dtype=numpy.uint64)
    >>> boards = numpy.array([mask("QhJhTh3c4c")], dtype=numpy.uint64)
    >>> [hex(int(s)) for s in evaluate_omaha_many(holes, boards, game="plo5")]
    ['0x9e0000']
    """
    kind = game_type(game)
    if not is_omaha(kind):
        raise ValueError(f"evaluate_omaha_many scores the Omaha games, not {game_key(kind)}")
    high, low = _native.game_strengths(int(kind), _mask_array(holes, "holes"), _mask_array(boards, "boards"))
    if low is None or not is_hi_lo(kind):
        return high
    return high, low


def evaluate_plo_many(
    holes: npt.ArrayLike,
    boards: npt.ArrayLike,
    *,
    threads: int = 0,
    out: npt.NDArray[numpy.uint32] | None = None,
) -> npt.NDArray[numpy.uint32]:
    """The packed Omaha strength of every (4-card hole, 5-card board) pair of two 1-D arrays.

    The best hand uses two hole and three board cards, as in
    ``corvu.evaluate(hole, board, game="plo")``. ``threads`` and ``out`` are
    those of :func:`evaluate_many`, and so is the rule for a bad hand.

    >>> import numpy
    >>> from corvu import mask
    >>> holes = numpy.array([mask("AhKhQdJd"), mask("2c2d7s8s")], dtype=numpy.uint64)
    >>> boards = numpy.array([mask("QhJhTh3c4c"), mask("QhJhTh3c4c")], dtype=numpy.uint64)
    >>> [hex(int(s)) for s in evaluate_plo_many(holes, boards)]
    ['0x9e0000', '0x22cba0']
    """
    holes_array, boards_array = _mask_array(holes, "holes"), _mask_array(boards, "boards")
    return _native.evaluate_plo_many(holes_array, boards_array, _threads(threads), _out_array(out))


def _count(value: int, name: str) -> int:
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    return value


def random_masks(
    n: int, cards: int = 7, seed: int | None = None, dead: CardsLike | None = None
) -> npt.NDArray[numpy.uint64]:
    """``n`` random hands of ``cards`` distinct cards each, as a ``uint64`` array of masks.

    Every hand of that many cards is equally likely; ``dead`` cards never
    appear. A ``seed`` (0 to 2**64 - 1) makes the array reproducible: the same
    seed gives the same hands on every machine and for any thread count, and
    the first k hands of a longer array are the k hands of a shorter one.
    Without one the hands come from system entropy. The work runs without the
    interpreter lock, over every core for large ``n``.

    >>> hands = random_masks(3, seed=7)
    >>> hands.dtype, [int(hand).bit_count() for hand in hands]
    (dtype('uint64'), [7, 7, 7])
    >>> bool((random_masks(1000, 2, seed=1, dead="AsAh") & mask("AsAh") == 0).all())
    True
    """
    if _count(n, "n") < 0:
        raise ValueError(f"n must not be negative, got {n}")
    dead_mask = 0 if dead is None else mask(dead)
    live = 52 - dead_mask.bit_count()
    if not 1 <= _count(cards, "cards") <= live:
        raise ValueError(f"cards must be from 1 to {live} (the cards left beside the dead ones), got {cards}")
    if seed is None:
        seed = secrets.randbits(64)
    elif not 0 <= _count(seed, "seed") < 2**64:
        raise ValueError(f"seed must be from 0 to 2**64 - 1, got {seed}")
    if n >= 2**63:
        raise ValueError(f"n must be below 2**63, got {n}")
    return _native.random_masks(n, cards, seed, dead_mask)


def canonical_situations(board_size: int, game: GameLike = "holdem") -> npt.NDArray[numpy.uint64]:
    """Every canonical (hero, board) situation of a 3-, 4- or 5-card board as an (N, 2) array of masks.

    The rows are those of ``_corvu.canonicalize.generate_canonical_situations``,
    copied from the engine a page at a time: the river (5 cards) needs about
    2 GiB here instead of the ~12 GiB its tuples take. With
    ``game="shortdeck"`` (or ``"shortdeck-straight"``) boards and heroes come
    from the 36-card deck.

    >>> situations = canonical_situations(3)
    >>> situations.shape, situations.dtype
    ((1286792, 2), dtype('uint64'))
    >>> canonical_situations(3, game="shortdeck").shape
    (186696, 2)
    """
    kind = two_card_game(game)
    check_board_size(board_size)
    if board_size not in (3, 4, 5):
        raise ValueError(f"board_size must be 3, 4 or 5, got {board_size}")
    return _native.canonical_situations(board_size, int(kind))


def canonical_boards(board_size: int, game: GameLike = "holdem") -> npt.NDArray[numpy.uint64]:
    """Every board of 3, 4 or 5 cards of the game's deck that is its own canonical form, ascending by mask.

    One board per set of boards equal up to a renaming of suits (see
    :func:`corvu.canonical_board`): 1,755 flops, 16,432 turns and 134,459
    rivers in the full deck; 573, 3,663 and 19,998 in the short deck.

    >>> len(canonical_boards(3)), len(canonical_boards(3, game="shortdeck"))
    (1755, 573)
    >>> hex(canonical_boards(3)[0])  # 2c 3c 4c
    '0x7'
    """
    check_board_size(board_size)
    return _native.canonical_boards(board_size, int(game_type(game)))
