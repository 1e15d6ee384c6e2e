"""
Equity simulation
"""
from __future__ import annotations
import typing
__all__: list[str] = ['GameType']
class GameType:
    """
    Members:
    
      Holdem
    
      Plo
    """
    Holdem: typing.ClassVar[GameType]
    Plo: typing.ClassVar[GameType]
    __members__: typing.ClassVar[dict[str, GameType]]
    @typing.overload
    def __eq__(self, other: GameType) -> bool:
        ...
    @typing.overload
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def __int__(self) -> int:
        ...
    @typing.overload
    def __ne__(self, other: GameType) -> bool:
        ...
    @typing.overload
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
