"""Equity of players holding hands or ranges."""

from __future__ import annotations

import math
from collections.abc import Callable, Sequence
from dataclasses import dataclass
from typing import Any

from _corvu import simulation
from _corvu.simulation import GameType
from corvu import _html, _native, _plan, _plot
from corvu._cards import CardsLike, check_player, combo_text, mask
from corvu._deal import MAX_HOLDEM_PLAYERS, check_board, check_card_count, check_deal, player_labels
from corvu._game import (
    RANGE_GAMES,
    GameLike,
    check_in_deck,
    game_label,
    game_type,
    is_classic,
    is_hi_lo,
    is_omaha_variant,
    range_games_text,
)
from corvu._progress import Progress, reporter
from corvu._range import Range, RangeLike, as_range, one_hand

_COLUMNS = ["player", "equity", "win", "tie", "std err"]
_HI_LO_COLUMNS = ["player", "equity", "high", "low", "scoop", "tie", "std err"]


@dataclass(frozen=True)
class Equity:
    """Equity of each player, in the order the players were given.

    ``equity`` is the expected share of the pot (a split among m players
    counts 1/m), ``win`` the fraction of boards won alone, ``tie`` the share of
    the pot won through split pots (``equity - win``, up to rounding) and
    ``std_error`` the standard error of ``equity`` (0 when exact). ``trials``
    is the number of boards (or deals) counted; ``exact`` says whether every
    one was. ``split_pots`` is the fraction of them that ended in a split pot.

    In the hi-lo games ("plo8", "bigo") the pot splits in halves: ``equity`` is
    the expected share of the pot, ``win_high`` and ``win_low`` the fractions
    of boards whose high (low) half the player wins alone, ``scoop`` (also
    ``win``) the fraction on which the player takes the whole pot alone, and
    ``tie`` the share of the pot won otherwise (``equity - scoop``); the three
    hi-lo lists are None in the other games.

    >>> result = equity("AhKh", "QsQd")
    >>> result
    player  equity     win    tie  std err
    AhKh    46.21%  46.02%  0.20%    0.00%
    QsQd    53.79%  53.59%  0.20%    0.00%
    exact: 1,712,304 boards
    >>> result.to_dict()["equity"][0] == result.equity[0]
    True
    """

    players: list[str]
    equity: list[float]
    win: list[float]
    tie: list[float]
    std_error: list[float]
    trials: int
    exact: bool
    split_pots: float | None = None
    win_high: list[float] | None = None
    win_low: list[float] | None = None
    scoop: list[float] | None = None

    def to_dict(self) -> dict[str, Any]:
        """The figures as plain data, ready for ``json.dumps``."""
        data: dict[str, Any] = {
            "players": list(self.players),
            "equity": list(self.equity),
            "win": list(self.win),
            "tie": list(self.tie),
            "std_error": list(self.std_error),
            "trials": self.trials,
            "exact": self.exact,
            "split_pots": self.split_pots,
        }
        if self.scoop is not None:
            data |= {"win_high": self.win_high, "win_low": self.win_low, "scoop": self.scoop}
        return data

    @property
    def _columns(self) -> list[str]:
        return _COLUMNS if self.scoop is None else _HI_LO_COLUMNS

    def _rows(self) -> list[list[str]]:
        def percent(values: list[float] | None, i: int) -> str:
            assert values is not None
            return f"{100 * values[i]:.2f}%"

        if self.scoop is not None:
            lists = [self.equity, self.win_high, self.win_low, self.scoop, self.tie, self.std_error]
        else:
            lists = [self.equity, self.win, self.tie, self.std_error]
        return [[name, *(percent(values, i) for values in lists)] for i, name in enumerate(self.players)]

    def _summary(self) -> str:
        return f"{'exact' if self.exact else 'sampled'}: {self.trials:,} boards"

    def _repr_html_(self) -> str:
        return _html.equity_page(self._columns, self._rows(), self.equity, self._summary())

    def plot(self, ax: Any = None) -> Any:
        """Bars of each player's equity, with whiskers of two standard errors when
        sampled; returns the matplotlib ``Axes`` (drawn on ``ax`` when given).
        Needs matplotlib (``pip install 'corvu[plot]'``)."""
        return _plot.equity_plot(self, ax)

    def __repr__(self) -> str:
        columns, rows = self._columns, self._rows()
        widths = [max(len(row[c]) for row in [columns, *rows]) for c in range(len(columns))]
        lines = [
            "  ".join(cell.ljust(widths[0]) if c == 0 else cell.rjust(widths[c]) for c, cell in enumerate(row))
            for row in [columns, *rows]
        ]
        lines.append(self._summary())
        return "\n".join(lines)


# Hands alone always enumerate when iterations is None: the most boards they
# can have (two hands, no board, no dead cards) is within the exact limit.
_HANDS_ALWAYS_EXACT = math.comb(48, 5) <= _plan.EXACT_BOARDS


def player_label(player: RangeLike) -> str:
    """How a player is shown in results: the text as given, or the cards."""
    if isinstance(player, str):
        return " ".join(player.split())
    if isinstance(player, Range):
        return player.text if player.text is not None else f"{len(player)} combos"
    return combo_text(mask(player))


@dataclass(frozen=True)
class Steering:
    """What every engine call of one question takes besides the deal: dead cards,
    the progress callable and the target standard error (0: off)."""

    dead: int
    progress: Progress | None
    target_std_error: float


def equity(
    *players: RangeLike,
    board: CardsLike = "",
    dead: CardsLike = "",
    game: GameLike = "holdem",
    iterations: int | None = None,
    seed: int | None = None,
    threads: int = 0,
    target_std_error: float | None = None,
    progress: bool | Callable[[int, int], None] = False,
) -> Equity:
    """The equity of each player on a board, players holding hands or ranges.

    A player is a hand ("AhKh", Card objects, or a mask from
    :func:`corvu.mask`) or a range (text such as "QQ+,AKs", "15%", "random",
    or a :class:`Range`); text that reads as exactly one hand of the game is a
    hand. A bare int is refused: a number in a player's place is far more often
    a slip than a mask. With hands only, every player's win, tie and equity come
    from the player-equity engine. With two players and a range, the hand (if
    any) is a one-combo range and the range engine gives both players' win,
    tie and equity. With
    three or more players and a range, the multiway engine deals one combo to
    each player (weighted by the product of the weights, among the deals that
    share no card) and gives win, tie and equity.

    ``dead`` cards are out of play: no player holds them and no board uses
    them (combos of a range holding one are left out).

    Exact or sampled: ``iterations=None`` (the default) enumerates exactly
    whenever that costs less than 10**6 samples, which is every question with
    hands only (they have at most 2 * 10**6 boards) and range questions whose
    distinct combos x boards stay within 2 * 10**6 and hero combos x villain
    combos x boards (with three or more players: the product of the players'
    combo counts x boards) within 5 * 10**8 (combos: those the board and the
    dead cards leave possible), and every heads-up Hold'em range question on
    an empty board without dead cards (read from a precomputed table of all
    preflop pairs); other range questions sample 10**6 deals.
    ``iterations=0`` always enumerates; ``iterations=n`` samples n boards (n
    deals with a range), which the engines turn into enumeration when there
    are no more than n. ``seed`` makes sampling reproducible; ``threads`` 0
    picks the worker count, a negative value runs on this thread.
    ``target_std_error`` stops a sampled run early, once every standard error
    is at most that (in whole chunks of 65,536 trials, so seeded results still
    repeat for any thread count); ``iterations`` stays the upper bound.
    ``progress=True`` draws a progress bar on stderr; a callable is given
    ``(done, total)`` now and then, and an exception it raises stops the
    calculation and comes out of this call. Ctrl-C stops it too.

    >>> round(equity("AhKh", "QsQd").equity[0], 4)
    0.4621
    >>> equity("AsAd", "KhKd", "QcQs", board="2c 7d 9h").exact
    True
    >>> round(equity("AhKh", "QQ+,AKs", board="Ts 9s 2d").equity[0], 4)
    0.2083
    >>> round(equity("AhKh", "QsQd", board="Ts 9s 2d", dead="Kd Qh").equity[0], 4)
    0.1938
    >>> equity("AhKh", "QQ+", "JJ-99", board="Ts 9s 2d")
    player  equity     win    tie  std err
    AhKh     8.08%   8.08%  0.00%    0.00%
    QQ+     41.62%  41.62%  0.00%    0.00%
    JJ-99   50.30%  50.30%  0.00%    0.00%
    exact: 130,032 boards
    """
    if (
        _HANDS_ALWAYS_EXACT
        and len(players) <= MAX_HOLDEM_PLAYERS
        and type(dead) is str
        and not dead
        and type(game) is str
        and game == "holdem"
        and iterations is None
        and seed is None
        and type(threads) is int
        and threads == 0
        and target_std_error is None
        and progress is False
    ):
        # Hands as text with the defaults: one compiled call (None when the
        # request needs anything the full path below does, such as a message).
        quick = _native.quick_hands_equity(players, board, Equity)
        if quick is not None:
            return quick
    kind = game_type(game)
    board_mask = mask(board)
    check_board(board_mask, (0, 3, 4, 5))
    dead_mask = mask(dead)
    plan = _plan.options(iterations, seed, threads)
    target = _plan.target(target_std_error)
    if len(players) < 2:
        raise ValueError(f"equity needs at least two players, got {len(players)}")
    for label, player in zip(player_labels(len(players)), players, strict=False):
        check_player(player, label)
    check_card_count(len(players), kind, dead=dead_mask)
    labels = [player_label(player) for player in players]
    hands = [one_hand(player, kind) for player in players]
    auto = iterations is None
    with reporter(progress, "equity") as report:
        steer = Steering(dead_mask, report, target)
        if all(hand is not None for hand in hands):
            holes = [hand for hand in hands if hand is not None]
            if not is_classic(kind):
                return _game_hands_equity(labels, holes, board_mask, kind, plan, auto, steer)
            return _hands_equity(labels, holes, board_mask, kind, plan, auto, steer)
        check_in_deck(board_mask | dead_mask, kind)
        if is_omaha_variant(kind):
            return _variant_ranges(labels, players, board_mask, kind, plan, auto, steer)
        if kind not in RANGE_GAMES:
            raise ValueError(
                f"{game_label(kind)} equity takes hands, such as 'AhKh'; ranges are {range_games_text()} only"
            )
        if len(players) == 2:
            return _heads_up_ranges(labels, players[0], players[1], board_mask, kind, plan, auto, steer)
        return _multiway_ranges(labels, players, board_mask, kind, plan, auto, steer)


def _from_players(labels: list[str], result: simulation.EquityResult) -> Equity:
    if result.trials == 0:
        raise ValueError("no deal gives every player a hand: the players' hands always share a card")
    players = result.players
    return Equity(
        players=labels,
        equity=[player.equity for player in players],
        win=[player.winrate for player in players],
        tie=[player.equity - player.winrate for player in players],
        std_error=[player.std_error for player in players],
        trials=result.trials,
        exact=result.exact,
        split_pots=result.chop_rate,
    )


def _hands_equity(
    labels: list[str],
    holes: list[int],
    board: int,
    game: GameType,
    plan: simulation.SimulationOptions,
    auto: bool,
    steer: Steering,
) -> Equity:
    check_deal(list(zip(player_labels(len(holes)), holes, strict=False)), game, board=board, dead=steer.dead)
    if auto:
        plan.iterations = _plan.player_iterations(len(holes), game, board, steer.dead)
    result = simulation.calculate_equity(
        holes,
        board,
        plan,
        game,
        dead_mask=steer.dead,
        progress=steer.progress,
        target_std_error=steer.target_std_error,
    )
    return _from_players(labels, result)


def _game_hands_equity(
    labels: list[str],
    holes: list[int],
    board: int,
    game: GameType,
    plan: simulation.SimulationOptions,
    auto: bool,
    steer: Steering,
) -> Equity:
    """Hands of the games beyond Hold'em and PLO, with the hi-lo figures."""
    check_deal(list(zip(player_labels(len(holes)), holes, strict=False)), game, board=board, dead=steer.dead)
    if auto:
        plan.iterations = _plan.player_iterations(len(holes), game, board, steer.dead)
    result = _native.game_equity(
        holes,
        board,
        steer.dead,
        int(game),
        plan.iterations,
        plan.seed if plan.deterministic else None,
        plan.threads,
        progress=steer.progress,
        target_std_error=steer.target_std_error,
    )
    return _game_equity(labels, result, game)


def _game_equity(labels: list[str], result: dict[str, Any], game: GameType) -> Equity:
    """The Equity of a result of the added games' engines, with the hi-lo figures in hi-lo games."""
    hi_lo = is_hi_lo(game)
    return Equity(
        players=labels,
        equity=result["equity"],
        win=result["win"],
        tie=[equity - win for equity, win in zip(result["equity"], result["win"], strict=False)],
        std_error=result["std_error"],
        trials=result["trials"],
        exact=result["exact"],
        split_pots=result["split_pots"],
        win_high=result["win_high"] if hi_lo else None,
        win_low=result["win_low"] if hi_lo else None,
        scoop=result["win"] if hi_lo else None,
    )


def _player_ranges(
    players: Sequence[RangeLike], board: int, game: GameType, dead: int
) -> tuple[list[Range], list[int]]:
    """Each player's range and how many of its combos the board and dead cards leave (an error if none)."""
    numbers = player_labels(len(players))
    _check_hands(players, board, game, dead)
    ranges = [as_range(player, game, label) for player, label in zip(players, numbers, strict=False)]
    live = [len(live_combos(found, board, number, dead)) for number, found in enumerate(ranges, start=1)]
    return ranges, live


def _variant_ranges(
    labels: list[str],
    players: Sequence[RangeLike],
    board: int,
    game: GameType,
    plan: simulation.SimulationOptions,
    auto: bool,
    steer: Steering,
) -> Equity:
    """Ranges of PLO5, PLO6, PLO8 and Big O (2 to 10 players), with the hi-lo figures."""
    ranges, live = _player_ranges(players, board, game, steer.dead)
    if auto:
        plan.iterations = 0 if _plan.variant_is_cheap(live, board, steer.dead) else _plan.SAMPLES
    with _plan.engine_limits():
        result = _native.multiway_game_equity(
            [_plan.combos(found) for found in ranges],
            int(game),
            board,
            steer.dead,
            plan.iterations,
            plan.seed if plan.deterministic else None,
            plan.threads,
            progress=steer.progress,
            target_std_error=steer.target_std_error,
        )
    if result["trials"] == 0:
        raise ValueError("no deal gives every player a hand: the players' hands always share a card")
    return _game_equity(labels, result, game)


def live_combos(player: Range, board: int, number: int, dead: int = 0) -> list[int]:
    """The combos of a player's range that the board and the dead cards leave possible; an error if none is."""
    combos: list[int] = [hand for hand in player.weights() if not hand & (board | dead)]
    if not combos:
        beside = "the board and the dead cards" if dead else "the board"
        raise ValueError(f"player {number}'s range has no hand left beside {beside}")
    return combos


def _check_hands(players: Sequence[RangeLike], board: int, game: GameType, dead: int) -> None:
    """Checks the players given as single hands against the board, the dead cards and each other."""
    numbers = player_labels(len(players))
    hands = [
        (label, hand)
        for label, hand in zip(numbers, (one_hand(p, game) for p in players), strict=False)
        if hand is not None
    ]
    check_deal(hands, game, board=board, dead=dead)


def prepare_ranges(
    first: RangeLike, second: RangeLike, board: int, game: GameType, dead: int = 0
) -> tuple[Range, Range, list[int], list[int]]:
    """Both players as ranges with their live combos, checked against the board, the dead cards and each other."""
    _check_hands((first, second), board, game, dead)
    hero, villain = as_range(first, game, "player 1"), as_range(second, game, "player 2")
    hero_live, villain_live = live_combos(hero, board, 1, dead), live_combos(villain, board, 2, dead)
    if all(hand & other for hand in hero_live for other in villain_live):
        raise ValueError("players 1 and 2 share a card in every pair of their hands")
    return hero, villain, hero_live, villain_live


def _heads_up_ranges(
    labels: list[str],
    first: RangeLike,
    second: RangeLike,
    board: int,
    game: GameType,
    plan: simulation.SimulationOptions,
    auto: bool,
    steer: Steering,
) -> Equity:
    hero, villain = prepare_ranges(first, second, board, game, steer.dead)[:2]
    hero_combos, villain_combos = _plan.combos(hero), _plan.combos(villain)
    if auto:
        exact = _plan.plan(_plan.RANGE_AGGREGATE, game, board, steer.dead, ranges=[hero_combos, villain_combos])
        plan.iterations = 0 if _plan.is_cheap(exact) else _plan.SAMPLES
    with _plan.engine_limits():
        result = _native.range_equity(
            hero_combos,
            villain_combos,
            int(game),
            board,
            steer.dead,
            plan.iterations,
            plan.seed if plan.deterministic else None,
            plan.threads,
            True,
            progress=steer.progress,
            target_std_error=steer.target_std_error,
        )
    split = result["tie"] / 2  # each player's share of the split pots
    return Equity(
        players=labels,
        equity=[result["hero_equity"], result["villain_equity"]],
        win=[result["hero_win"], result["villain_win"]],
        tie=[split, split],
        std_error=[result["std_error"]] * 2,
        trials=result["trials"],
        exact=result["exact"],
        split_pots=result["tie"],
    )


def _multiway_ranges(
    labels: list[str],
    players: Sequence[RangeLike],
    board: int,
    game: GameType,
    plan: simulation.SimulationOptions,
    auto: bool,
    steer: Steering,
) -> Equity:
    ranges = _player_ranges(players, board, game, steer.dead)[0]
    if auto:
        exact = _plan.plan(_plan.MULTIWAY, game, board, steer.dead, ranges=[_plan.combos(found) for found in ranges])
        plan.iterations = 0 if _plan.is_cheap(exact) else _plan.SAMPLES
    with _plan.engine_limits():
        result = simulation.calculate_multiway_range_equity(
            [found.native for found in ranges],
            board,
            plan,
            dead_mask=steer.dead,
            progress=steer.progress,
            target_std_error=steer.target_std_error,
        )
    return _from_players(labels, result)
