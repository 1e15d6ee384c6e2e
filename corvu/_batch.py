"""NumPy batches: many hands evaluated in one call, and the canonical situations as one array."""

from __future__ import annotations

import numpy
import numpy.typing as npt

from corvu import _native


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
    masks: npt.ArrayLike, *, threads: int = 0, out: npt.NDArray[numpy.uint32] | None = None
) -> npt.NDArray[numpy.uint32]:
    """The packed strength of every 5- to 7-card Hold'em mask of a 1-D array (larger wins).

    A contiguous ``uint64`` array is read in place; the interpreter lock is
    released, and large arrays are split over ``threads`` threads (0: every
    core). Strengths equal ``corvu.evaluate(mask).strength``. ``out``, a
    ``uint32`` array of the same length, receives them instead of a new array
    (reusing it spares the memory system a fresh array per batch).

    A mask that is not 5 to 7 cards raises ValueError naming its index ``i``;
    masks are checked as they are scored, so ``out[:i]`` may then hold
    strengths while ``out[i:]`` is untouched.

    >>> import numpy
    >>> from corvu import mask
    >>> strengths = evaluate_many(numpy.array([mask("AhKhQhJhTh"), mask("2c3d4h5s7c")], dtype=numpy.uint64))
    >>> strengths.dtype, bool(strengths[0] > strengths[1])
    (dtype('uint32'), True)
    """
    return _native.evaluate_many(_mask_array(masks, "masks"), _threads(threads), _out_array(out))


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


def canonical_situations(board_size: int) -> npt.NDArray[numpy.uint64]:
    """Every canonical (hero, board) situation of a 3-, 4- or 5-card board as an (N, 2) array of masks.

    The rows are those of ``_corvu.canonicalize.generate_canonical_situations``,
    copied from the engine a page at a time: the river (5 cards) needs about
    2 GiB here instead of the ~12 GiB its tuples take.

    >>> situations = canonical_situations(3)
    >>> situations.shape, situations.dtype
    ((1286792, 2), dtype('uint64'))
    """
    if not isinstance(board_size, int) or isinstance(board_size, bool):
        raise TypeError(f"board_size must be an int, not {type(board_size).__name__}")
    return _native.canonical_situations(board_size)
