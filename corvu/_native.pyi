"""Compiled helpers of the corvu package."""

import typing

import numpy
import numpy.typing

def canonical_situation_count(board_size: typing.SupportsInt | typing.SupportsIndex) -> int:
    """Number of canonical (hero, board) situations for a board of 3, 4 or 5 cards, counted without building them."""

def canonical_situations(
    board_size: typing.SupportsInt | typing.SupportsIndex,
) -> numpy.typing.NDArray[numpy.uint64]:
    """Every canonical (hero, board) situation of a board of 3, 4 or 5 cards as rows of an (N, 2) uint64 array."""

def evaluate_many(
    masks: numpy.typing.NDArray[numpy.uint64],
    threads: typing.SupportsInt | typing.SupportsIndex = 0,
    out: numpy.typing.NDArray[numpy.uint32] | None = None,
) -> numpy.typing.NDArray[numpy.uint32]:
    """Packed strengths of a contiguous 1-D uint64 array of 5- to 7-card masks, into out when given."""

def evaluate_plo_many(
    holes: numpy.typing.NDArray[numpy.uint64],
    boards: numpy.typing.NDArray[numpy.uint64],
    threads: typing.SupportsInt | typing.SupportsIndex = 0,
    out: numpy.typing.NDArray[numpy.uint32] | None = None,
) -> numpy.typing.NDArray[numpy.uint32]:
    """Packed Omaha strengths of contiguous 1-D uint64 arrays of 4-card holes and 5-card boards."""
