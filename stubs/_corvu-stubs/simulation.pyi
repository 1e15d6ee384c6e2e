"""
Equity simulation
"""
from __future__ import annotations
import _corvu.range
import collections.abc
import typing
__all__: list[str] = ['EquityResult', 'GameType', 'PlayerEquity', 'RangeEquityEntry', 'RangeEquityMode', 'RangeEquityResult', 'SimulationMode', 'SimulationOptions', 'calculate_equity', 'calculate_multiway_range_equity', 'calculate_range_equity']
class GameType:
    """
    Members:
    
      Holdem
    
      Plo
    
      Plo5
    
      Plo6
    
      ShortDeck
    
      ShortDeckStraight
    
      Plo8
    
      BigO
    """
    BigO: typing.ClassVar[GameType]
    Holdem: typing.ClassVar[GameType]
    Plo: typing.ClassVar[GameType]
    Plo5: typing.ClassVar[GameType]
    Plo6: typing.ClassVar[GameType]
    Plo8: typing.ClassVar[GameType]
    ShortDeck: typing.ClassVar[GameType]
    ShortDeckStraight: typing.ClassVar[GameType]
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
class SimulationMode:
    """
    Members:
    
      Exact
    
      MonteCarloRandom
    
      MonteCarloSeeded
    """
    Exact: typing.ClassVar[SimulationMode]
    MonteCarloRandom: typing.ClassVar[SimulationMode]
    MonteCarloSeeded: typing.ClassVar[SimulationMode]
    __members__: typing.ClassVar[dict[str, SimulationMode]]
    @typing.overload
    def __eq__(self, other: SimulationMode) -> bool:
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
    def __ne__(self, other: SimulationMode) -> bool:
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
class SimulationOptions:
    deterministic: bool
    @staticmethod
    def exact() -> SimulationOptions:
        ...
    @staticmethod
    def mc_random(iterations: typing.SupportsInt | typing.SupportsIndex) -> SimulationOptions:
        ...
    @staticmethod
    def mc_seeded(iterations: typing.SupportsInt | typing.SupportsIndex, seed: typing.SupportsInt | typing.SupportsIndex) -> SimulationOptions:
        ...
    def __init__(self) -> None:
        ...
    def effective_mode(self) -> SimulationMode:
        ...
    @property
    def iterations(self) -> int:
        ...
    @iterations.setter
    def iterations(self, arg0: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    @property
    def seed(self) -> int:
        ...
    @seed.setter
    def seed(self, arg0: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    @property
    def threads(self) -> int:
        ...
    @threads.setter
    def threads(self, arg0: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
class PlayerEquity:
    @property
    def equity(self) -> float:
        ...
    @property
    def std_error(self) -> float:
        ...
    @property
    def winrate(self) -> float:
        ...
class EquityResult:
    @property
    def chop_rate(self) -> float:
        ...
    @property
    def exact(self) -> bool:
        ...
    @property
    def players(self) -> list[PlayerEquity]:
        ...
    @property
    def trials(self) -> int:
        ...
class RangeEquityMode:
    """
    Members:
    
      PerCombo
    
      AggregateOnly
    
      PER_COMBO
    
      AGGREGATE_ONLY
    """
    AGGREGATE_ONLY: typing.ClassVar[RangeEquityMode]
    AggregateOnly: typing.ClassVar[RangeEquityMode]
    PER_COMBO: typing.ClassVar[RangeEquityMode]
    PerCombo: typing.ClassVar[RangeEquityMode]
    __members__: typing.ClassVar[dict[str, RangeEquityMode]]
    @typing.overload
    def __eq__(self, other: RangeEquityMode) -> bool:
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
    def __ne__(self, other: RangeEquityMode) -> bool:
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
class RangeEquityEntry:
    @property
    def combo_mask(self) -> int:
        ...
    @property
    def equity(self) -> float:
        ...
    @property
    def weight(self) -> float:
        ...
class RangeEquityResult:
    @property
    def aggregate_std_error(self) -> float:
        ...
    @property
    def exact(self) -> bool:
        ...
    @property
    def hero(self) -> list[RangeEquityEntry]:
        ...
    @property
    def hero_aggregate_equity(self) -> float:
        ...
    @property
    def trials(self) -> int:
        ...
    @property
    def villain(self) -> list[RangeEquityEntry]:
        ...
    @property
    def villain_aggregate_equity(self) -> float:
        ...
def calculate_equity(hole_masks: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], board_mask: typing.SupportsInt | typing.SupportsIndex, options: SimulationOptions, game: GameType = ..., *, dead_mask: typing.SupportsInt | typing.SupportsIndex = 0, progress: collections.abc.Callable[[int, int], None] | None = None, target_std_error: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> EquityResult:
    """
    Win rate, equity and standard error of each player's hole cards on a board.
    
    dead_mask: cards out of play. progress: called as progress(done, total) while the
    calculation runs; an exception it raises stops the run and is raised here.
    target_std_error > 0: a sampled run stops once every standard error is at most this.
    """
def calculate_multiway_range_equity(ranges: collections.abc.Sequence[_corvu.range.Range], board_mask: typing.SupportsInt | typing.SupportsIndex, options: SimulationOptions, *, dead_mask: typing.SupportsInt | typing.SupportsIndex = 0, progress: collections.abc.Callable[[int, int], None] | None = None, target_std_error: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> EquityResult:
    """
    Equity among 2 to 10 ranges of one game, one PlayerEquity per range in order.
    
    A deal gives each range one combo, weighted by the product of the weights, among the
    assignments that share no card with each other, the board or the dead cards. Exact when
    options.iterations is 0 or covers every deal and board, else sampled. dead_mask,
    progress and target_std_error as for calculate_equity.
    """
def calculate_range_equity(hero_range: _corvu.range.Range, villain_range: _corvu.range.Range, board_mask: typing.SupportsInt | typing.SupportsIndex, options: SimulationOptions, mode: RangeEquityMode = ..., *, dead_mask: typing.SupportsInt | typing.SupportsIndex = 0, progress: collections.abc.Callable[[int, int], None] | None = None, target_std_error: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> RangeEquityResult:
    """
    Equity of the hero range against the villain range on a board.
    
    dead_mask: cards out of play (combos holding one are left out). progress and
    target_std_error (aggregate sampling) as for calculate_equity.
    """
