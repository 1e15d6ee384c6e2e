"""Equity of players holding hands or ranges."""

from __future__ import annotations

import html
from collections.abc import Callable
from dataclasses import dataclass
from typing import Any

from _corvu import simulation
from _corvu.simulation import GameType
from corvu import _plan
from corvu._cards import CardsLike, combo_text, mask
from corvu._deal import check_board, check_deal, player_labels
from corvu._game import GameLike, game_type
from corvu._range import Range, RangeLike, as_range, one_hand

_COLUMNS = ["player", "equity", "win", "tie", "std err"]
_COMING = "{what} is not available yet: it arrives with the multiway range engine"


@dataclass(frozen=True)
class Equity:
    """Equity of each player, in the order the players were given.

    ``equity`` is the expected share of the pot (a split among m players
    counts 1/m), ``win`` the fraction of boards won alone, ``tie`` the share of
    the pot won through split pots (``equity - win``) and ``std_error`` the
    standard error of ``equity`` (0 when exact). ``win`` and ``tie`` are None
    when a range took part: the range engine reports equity only. ``trials`` is
    the number of boards (or deals) counted; ``exact`` says whether every one
    was.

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
    win: list[float] | None
    tie: list[float] | None
    std_error: list[float]
    trials: int
    exact: bool

    def to_dict(self) -> dict[str, Any]:
        """The figures as plain data, ready for ``json.dumps``."""
        return {
            "players": list(self.players),
            "equity": list(self.equity),
            "win": None if self.win is None else list(self.win),
            "tie": None if self.tie is None else list(self.tie),
            "std_error": list(self.std_error),
            "trials": self.trials,
            "exact": self.exact,
        }

    def _rows(self) -> list[list[str]]:
        def percent(values: list[float] | None, i: int) -> str:
            return "-" if values is None else f"{100 * values[i]:.2f}%"

        return [
            [name, percent(self.equity, i), percent(self.win, i), percent(self.tie, i), percent(self.std_error, i)]
            for i, name in enumerate(self.players)
        ]

    def _summary(self) -> str:
        return f"{'exact' if self.exact else 'sampled'}: {self.trials:,} boards"

    def _repr_html_(self) -> str:
        head = "".join(f"<th>{html.escape(column)}</th>" for column in _COLUMNS)
        body = "".join(
            "<tr>" + "".join(f"<td>{html.escape(cell)}</td>" for cell in row) + "</tr>" for row in self._rows()
        )
        caption = f"<caption>{html.escape(self._summary())}</caption>"
        return f"<table>{caption}<tr>{head}</tr>{body}</table>"

    def __repr__(self) -> str:
        columns, rows = _COLUMNS, self._rows()
        widths = [max(len(row[c]) for row in [columns, *rows]) for c in range(len(columns))]
        lines = [
            "  ".join(cell.ljust(widths[0]) if c == 0 else cell.rjust(widths[c]) for c, cell in enumerate(row))
            for row in [columns, *rows]
        ]
        lines.append(self._summary())
        return "\n".join(lines)


def player_label(player: RangeLike) -> str:
    """How a player is shown in results: the text as given, or the cards."""
    if isinstance(player, str):
        return " ".join(player.split())
    if isinstance(player, Range):
        return player.text if player.text is not None else f"{len(player)} combos"
    return combo_text(mask(player))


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

    A player is a hand ("AhKh", cards, a mask) or a range (text such as
    "QQ+,AKs", or a :class:`Range`); text that reads as exactly one hand of the
    game is a hand. With hands only, every player's win, tie and equity come
    from the player-equity engine. With two players and a range, the hand (if
    any) is a one-combo range and the range engine gives both equities.

    Exact or sampled: ``iterations=None`` (the default) enumerates exactly
    whenever that costs less than 10**6 samples, which is every question with
    hands only (they have at most 2 * 10**6 boards) and range questions whose
    distinct combos x boards stay within 2 * 10**6 and hero combos x villain
    combos x boards within 5 * 10**8 (combos: those the board leaves
    possible), and every Hold'em range question on an empty board (read from
    a precomputed table of all preflop pairs); other range questions sample
    10**6 deals.
    ``iterations=0`` always enumerates; ``iterations=n`` samples n boards (n
    deals with a range), which the hand engine turns into enumeration when
    there are no more than n boards. ``seed`` makes sampling reproducible;
    ``threads`` 0 picks the worker count, a negative value runs on this thread.
    ``dead`` cards, ``target_std_error`` (sample until the standard error is
    that small) and ``progress`` (True for a progress bar, or a callable given
    ``(done, total)``) arrive with the multiway range engine and raise
    ``NotImplementedError`` until then, as do three or more players with a range.

    >>> round(equity("AhKh", "QsQd").equity[0], 4)
    0.4621
    >>> equity("AsAd", "KhKd", "QcQs", board="2c 7d 9h").exact
    True
    >>> round(equity("AhKh", "QQ+,AKs", board="Ts 9s 2d").equity[0], 4)
    0.2083
    """
    kind = game_type(game)
    board_mask = mask(board)
    check_board(board_mask, (0, 3, 4, 5))
    dead_mask = mask(dead)
    plan = _plan.options(iterations, seed, threads)
    if dead_mask:
        raise NotImplementedError(_COMING.format(what="dead"))
    if target_std_error is not None:
        raise NotImplementedError(_COMING.format(what="target_std_error"))
    if progress:
        raise NotImplementedError(_COMING.format(what="progress"))
    if len(players) < 2:
        raise ValueError(f"equity needs at least two players, got {len(players)}")
    labels = [player_label(player) for player in players]
    hands = [one_hand(player, kind) for player in players]
    if all(hand is not None for hand in hands):
        holes = [hand for hand in hands if hand is not None]
        return _hands_equity(labels, holes, board_mask, kind, plan, iterations is None)
    if len(players) == 2:
        return _heads_up_ranges(labels, players[0], players[1], board_mask, kind, plan, iterations is None)
    raise NotImplementedError(_COMING.format(what="equity of three or more players with a range"))


def _hands_equity(
    labels: list[str], holes: list[int], board: int, game: GameType, plan: simulation.SimulationOptions, auto: bool
) -> Equity:
    check_deal(list(zip(player_labels(len(holes)), holes)), game, board=board)
    if auto:
        known = sum(hole.bit_count() for hole in holes) + board.bit_count()
        plan.iterations = _plan.player_iterations(_plan.board_count(known, board.bit_count()))
    result = simulation.calculate_equity(holes, board, plan, game)
    players = result.players
    return Equity(
        players=labels,
        equity=[player.equity for player in players],
        win=[player.winrate for player in players],
        tie=[player.equity - player.winrate for player in players],
        std_error=[player.std_error for player in players],
        trials=result.trials,
        exact=result.exact,
    )


def live_combos(player: Range, board: int, number: int) -> list[int]:
    """The combos of a player's range that the board leaves possible; an error if none is."""
    combos = [hand for hand in player.weights() if not hand & board]
    if not combos:
        raise ValueError(f"player {number}'s range has no hand left beside the board")
    return combos


def prepare_ranges(
    first: RangeLike, second: RangeLike, board: int, game: GameType
) -> tuple[Range, Range, list[int], list[int]]:
    """Both players as ranges with their live combos, checked against the board and each other."""
    hands = [
        (label, hand)
        for label, hand in zip(player_labels(2), (one_hand(first, game), one_hand(second, game)))
        if hand is not None
    ]
    check_deal(hands, game, board=board)
    hero, villain = as_range(first, game, "player 1"), as_range(second, game, "player 2")
    hero_live, villain_live = live_combos(hero, board, 1), live_combos(villain, board, 2)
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
) -> Equity:
    hero, villain, hero_live, villain_live = prepare_ranges(first, second, board, game)
    boards = _plan.board_count(board.bit_count(), board.bit_count())
    if auto:
        cheap = _plan.range_is_cheap(hero_live, villain_live, boards, precomputed=_plan.preflop_table(board, game))
        plan.iterations = 0 if cheap else _plan.SAMPLES
    mode = simulation.RangeEquityMode.AggregateOnly
    with _plan.engine_limits():
        result = simulation.calculate_range_equity(hero.native, villain.native, board, plan, mode)
    return Equity(
        players=labels,
        equity=[result.hero_aggregate_equity, result.villain_aggregate_equity],
        win=None,
        tie=None,
        std_error=[result.aggregate_std_error] * 2,
        trials=result.trials,
        exact=result.exact,
    )
