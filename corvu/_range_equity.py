"""Range against range, combo by combo."""

from __future__ import annotations

from dataclasses import dataclass
from typing import TYPE_CHECKING, Any

import numpy

from _corvu import simulation
from corvu import _grid, _html, _plan, _plot
from corvu._cards import CardsLike, check_player, combo_texts, mask, spaced_text
from corvu._deal import check_board, check_card_count
from corvu._equity import player_label, prepare_ranges
from corvu._game import (
    GameLike,
    check_in_deck,
    game_key,
    game_label,
    game_type,
    is_omaha,
    is_omaha_variant,
    range_game,
)
from corvu._progress import Progress, reporter
from corvu._range import RangeLike
from corvu._weights import combo_masks, met_weights

if TYPE_CHECKING:
    from corvu._breakdown import Breakdown

ComboEquity = tuple[str, float, float]
"""One combo's result: (combo text, equity against the other range, weight in its range)."""


@dataclass(frozen=True)
class RangeEquity:
    """Equity of a hero range against a villain range, per combo and overall.

    ``hero`` and ``villain`` list ``(combo text, equity, weight)`` for every
    combo that met at least one combo of the other side; ``hero_equity`` and
    ``villain_equity`` are the weighted aggregates. ``std_error`` is 0 when
    exact and None when boards were sampled (the engine does not estimate it
    then). PLO5, PLO6, PLO8 and Big O ranges are scored exactly, or sampled
    as whole deals for the aggregates alone: ``hero`` and ``villain`` are then
    empty and ``std_error`` is the aggregate's. In hi-lo the equities are
    expected shares of the pot.

    >>> result = range_equity("QQ+,AKs", "JJ-88,AQs+", board="Ts 9s 2d")
    >>> text, value, weight = result.hero[0]
    >>> text, round(value, 4), weight
    ('QdQc', 0.6362, 1.0)
    >>> result
    hero     QQ+,AKs     59.86%  (22 combos)
    villain  JJ-88,AQs+  40.14%  (26 combos)
    exact: 1,176 boards
    """

    hero_label: str
    villain_label: str
    hero: list[ComboEquity]
    villain: list[ComboEquity]
    hero_equity: float
    villain_equity: float
    std_error: float | None
    trials: int
    exact: bool
    game: str
    board: str = ""
    dead: str = ""

    def class_equities(self, player: str = "hero") -> dict[str, float]:
        """The equity of each Hold'em class ("AKs") that ``player`` holds.

        Each combo counts as the aggregate equity counts it: its weight times
        the weight of the other side's combos it meets (shares no card with),
        so the classes recombine into the aggregate.

        >>> range_equity("AA,KK", "QQ").class_equities()["AA"] > 0.8
        True
        """
        if is_omaha(game_type(self.game)):
            label = game_label(game_type(self.game))
            raise ValueError(f"class equities are for Hold'em ranges; these ranges are {label}")
        side = self._side(player)
        other = self.villain if side is self.hero else self.hero
        masks = combo_masks([text for text, _, _ in side])
        weights = numpy.array([weight for _, _, weight in side]) * met_weights(
            masks, combo_masks([text for text, _, _ in other]), numpy.array([w for _, _, w in other]), 2
        )
        sums: dict[str, tuple[float, float]] = {}
        for hand, (_, value, _), weight in zip(masks.tolist(), side, weights.tolist(), strict=False):
            name = _grid.class_of(hand)
            total, weight_sum = sums.get(name, (0.0, 0.0))
            sums[name] = (total + weight * value, weight_sum + weight)
        return {name: total / weight_sum for name, (total, weight_sum) in sums.items() if weight_sum > 0}

    def by_class(self) -> Breakdown:
        """The hero's combos by made-hand class and draw on the board, with their equity (see :func:`breakdown`).

        The rows hold the hero combos of this result; their equities come from
        its per-combo figures, weighted as :meth:`class_equities` weights them
        (standard errors are None when the boards were sampled).

        >>> result = range_equity("QQ+,AK,KQs,JTs", "JJ,TT,AQs", board="Ks Td 2c")
        >>> rows = result.by_class()
        >>> round(rows["second pair"].equity, 4), rows.equity == result.hero_equity
        (0.3871, True)
        """
        from corvu._breakdown import from_range_equity  # the breakdown module builds on this one

        return from_range_equity(self)

    def _side(self, player: str) -> list[ComboEquity]:
        if player not in ("hero", "villain"):
            raise ValueError(f"player must be 'hero' or 'villain', not {player!r}")
        return self.hero if player == "hero" else self.villain

    def grid(self, player: str = "hero") -> str:
        """The 13 x 13 Hold'em grid of ``player``'s equity per class, in percent ("-": not held).

        >>> print(range_equity("AA,KK", "QQ").grid().splitlines()[1][:9])
        AKo     -
        """
        return _grid.text({name: f"{100 * value:.1f}" for name, value in self.class_equities(player).items()}, 5)

    def _sides(self) -> list[tuple[str, str, float, int]]:
        return [
            ("hero", self.hero_label, self.hero_equity, len(self.hero)),
            ("villain", self.villain_label, self.villain_equity, len(self.villain)),
        ]

    def _repr_html_(self) -> str:
        holdem = not is_omaha(game_type(self.game))
        grids = [self.class_equities("hero"), self.class_equities("villain")] if holdem else None
        return _html.range_equity_page(self._sides(), grids, self._summary())

    def _summary(self) -> str:
        return f"{'exact' if self.exact else 'sampled'}: {self.trials:,} boards"

    def plot(self, ax: Any = None, *, kind: str = "both") -> Any:
        """The hero's per-class equity grid on the diverging scale and the equity
        distribution of both ranges (each range's combos sorted by equity).

        ``kind="grid"`` or ``"distribution"`` draws one of them on one ``Axes``
        and returns it; ``"both"`` (Hold'em only) draws both side by side and
        returns the pair of ``Axes``. ``ax`` is where to draw (a pair for
        "both"); a new figure when None. Needs matplotlib (``pip install 'corvu[plot]'``).
        """
        return _plot.range_equity_plot(self, ax, kind)

    def to_dict(self) -> dict[str, Any]:
        """The figures as plain data, ready for ``json.dumps``."""
        return {
            "hero": [list(entry) for entry in self.hero],
            "villain": [list(entry) for entry in self.villain],
            "hero_equity": self.hero_equity,
            "villain_equity": self.villain_equity,
            "std_error": self.std_error,
            "trials": self.trials,
            "exact": self.exact,
            "game": self.game,
            "board": self.board,
            "dead": self.dead,
        }

    def __repr__(self) -> str:
        width = max(len(self.hero_label), len(self.villain_label))
        lines = [
            f"{role:<7}  {label:<{width}}  {100 * value:5.2f}%  ({len(entries)} combos)"
            for role, label, value, entries in (
                ("hero", self.hero_label, self.hero_equity, self.hero),
                ("villain", self.villain_label, self.villain_equity, self.villain),
            )
        ]
        lines.append(self._summary())
        return "\n".join(lines)


def _std_error(result: simulation.RangeEquityResult, mode: simulation.RangeEquityMode) -> float | None:
    """0 when exact; the sampled aggregate's error when deals were sampled; None for sampled boards."""
    if result.exact or mode == simulation.RangeEquityMode.AggregateOnly:
        return float(result.aggregate_std_error)
    return None


def _entries(entries: list[Any]) -> list[ComboEquity]:
    """(combo text, equity, weight) of each engine entry."""
    texts = combo_texts([entry.combo_mask for entry in entries])
    return [(text, entry.equity, entry.weight) for text, entry in zip(texts, entries, strict=True)]


def range_equity(
    hero: RangeLike,
    villain: RangeLike,
    board: CardsLike = "",
    *,
    game: GameLike = "holdem",
    iterations: int | None = None,
    seed: int | None = None,
    threads: int = 0,
    dead: CardsLike = "",
    progress: bool | Progress = False,
) -> RangeEquity:
    """The equity of every hero and villain combo against the other range, and overall.

    ``hero`` and ``villain`` are range texts, :class:`Range` objects or single
    hands (text, Card objects or a mask from :func:`corvu.mask`; a bare int is
    refused). With ``iterations=None`` every board is enumerated when that costs
    less than 10**6 samples (distinct combos x boards at most 2 * 10**6, and
    hero combos x villain combos x boards at most 5 * 10**8, or distinct combos
    x boards where wide ranges meet on a flop, turn or river; always for
    Hold'em on an empty board, read from a precomputed table), or when sampled
    boards would need more memory than allowed and enumerating, at most 10**8
    evaluations, would not; otherwise about as much work goes into sampled
    boards, each scoring every combo pair. ``iterations=0`` always
    enumerates and ``iterations=n`` samples n boards (enumerating when there are
    no more than n). ``dead`` cards are out of play (combos holding one are
    left out); ``progress`` is as for :func:`equity`. PLO5, PLO6, PLO8 and Big
    O ranges are enumerated when every pair on every board costs less than the
    default sampling (combos x boards at most 2 * 10**6, pairs x boards at
    most 5 * 10**8) or with ``iterations=0``; otherwise ``iterations`` (10**6
    by default) whole deals are sampled for the aggregates alone.

    >>> result = range_equity("AsAdKhQc9s,JhJd9c6c4d", "Js9h8d5c2c", board="Ts 8c 7h 3d", game="plo5")
    >>> round(result.hero_equity, 4), result.exact
    (0.2895, True)

    >>> result = range_equity("AA", "KK", board="Ks 7d 2c")
    >>> round(result.hero_equity, 4), len(result.hero), len(result.villain)
    (0.0859, 6, 3)
    """
    check_player(hero, "player 1")
    check_player(villain, "player 2")
    kind = range_game(game)
    board_mask = mask(board)
    check_board(board_mask, (0, 3, 4, 5))
    dead_mask = mask(dead)
    check_in_deck(board_mask | dead_mask, kind)
    check_card_count(2, kind, dead=dead_mask)
    plan = _plan.options(iterations, seed, threads)
    hero_range, villain_range, hero_live, villain_live = prepare_ranges(hero, villain, board_mask, kind, dead_mask)
    mode = simulation.RangeEquityMode.PerCombo
    if is_omaha_variant(kind):
        # Their engine scores every pair exactly, or samples deals for the aggregate alone.
        if iterations is None:
            cheap = _plan.variant_is_cheap([len(hero_live), len(villain_live)], board_mask, dead_mask)
            plan.iterations = 0 if cheap else _plan.SAMPLES
        if plan.iterations > 0:
            mode = simulation.RangeEquityMode.AggregateOnly
    elif iterations is None:
        ranges = [_plan.combos(hero_range), _plan.combos(villain_range)]
        exact = _plan.plan(_plan.RANGE_PER_COMBO, kind, board_mask, dead_mask, ranges=ranges)
        if not _plan.is_cheap(exact):
            sampled = _plan.sampled_boards(exact["hands"], exact["deals"])
            fits = _plan.plan(_plan.RANGE_PER_COMBO, kind, board_mask, dead_mask, ranges=ranges, iterations=sampled)
            if fits["fits"] or not _plan.rather_exact(exact):
                plan.iterations = sampled
    with _plan.engine_limits(_plan.AGGREGATE_HINT), reporter(progress, "range equity") as report:
        result = simulation.calculate_range_equity(
            hero_range.native,
            villain_range.native,
            board_mask,
            plan,
            mode,
            dead_mask=dead_mask,
            progress=report,
        )
    return RangeEquity(
        hero_label=player_label(hero),
        villain_label=player_label(villain),
        hero=_entries(result.hero),
        villain=_entries(result.villain),
        hero_equity=result.hero_aggregate_equity,
        villain_equity=result.villain_aggregate_equity,
        std_error=_std_error(result, mode),
        trials=result.trials,
        exact=result.exact,
        game=game_key(kind),
        board=spaced_text(board_mask),
        dead=spaced_text(dead_mask),
    )
