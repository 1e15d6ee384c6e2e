"""Compiled helpers of the corvu package."""

import typing

def canonical_situation_count(board_size: typing.SupportsInt | typing.SupportsIndex) -> int:
    """Number of canonical (hero, board) situations for a board of 3, 4 or 5 cards, counted without building them."""
