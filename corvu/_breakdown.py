"""What a range holds on a board: its combos by made-hand class and by draw, with their equity."""

from __future__ import annotations

import html
from dataclasses import dataclass, field
from typing import Any

import numpy

from _corvu import range as native_range
from _corvu import simulation
from _corvu.simulation import GameType
from corvu import _plan, _plot
from corvu._cards import CardsLike, mask, spaced_text
from corvu._classify import (
    CLASS_MASK,
    DRAW_FLAGS,
    FLAG_MASK,
    FLAG_SHIFT,
    MADE_CLASSES,
    class_game,
    class_order,
    classify_many,
    flag_order,
)
from corvu._deal import check_board, check_deal
from corvu._equity import player_label, prepare_ranges
from corvu._game import GameLike, game_key, game_type, hole_count
from corvu._progress import Progress, reporter
from corvu._range import Range, RangeLike, as_range
from corvu._range_equity import RangeEquity, range_equity
from corvu._weights import Floats, Masks, combo_masks, combo_texts, met_weights

ROW_SAMPLES = 200_000
"""Sampled deals per row when the equity of the rows is sampled."""


@dataclass(frozen=True)
class ClassRow:
    """One row of a :class:`Breakdown`: the combos of one made class or of one draw flag.

    ``combos`` is their weight (a combo of weight 0.5 counts half),
    ``fraction`` that weight over the range's live combos, ``hands`` the
    combos themselves. Against a villain, ``equity`` is theirs, each combo
    weighted as the range's aggregate equity weights it; ``std_error`` is 0
    when exact. Both are None without a villain, or when none of the combos
    meets a villain combo.

    >>> row = breakdown("QQ+,AK", "Ks 7d 2c")["set"]
    >>> row.combos, round(row.fraction, 4), row.hands
    (3.0, 0.1111, ('KdKc', 'KhKc', 'KhKd'))
    """

    name: str
    combos: float
    fraction: float
    hands: tuple[str, ...]
    equity: float | None = None
    std_error: float | None = None

    def to_dict(self) -> dict[str, Any]:
        """The row as plain data, ready for ``json.dumps``."""
        return {
            "name": self.name,
            "combos": self.combos,
            "fraction": self.fraction,
            "equity": self.equity,
            "std_error": self.std_error,
            "hands": list(self.hands),
        }


@dataclass(frozen=True)
class Breakdown:
    """A range on a board, combo by combo sorted into made-hand classes and draws.

    ``made`` has one :class:`ClassRow` per class the range holds, strongest
    first in the game's order; ``draws`` one per draw flag (a combo may have
    several, or none). Only combos live beside the board and the dead cards
    count; ``combos`` is their total weight. Against a villain, ``equity`` is
    the range's aggregate equity and each row gives its own: the rows of
    ``made`` recombine into ``equity`` when weighted by their combos' aggregate
    weights. ``b[name]`` is the row of a class or flag (an empty row for one
    the range does not hold).

    >>> b = breakdown("QQ+,AK,KQs,JTs", "Ks Td 2c")
    >>> b["top pair, top kicker"].combos, b["set"].hands
    (12.0, ('KdKc', 'KhKc', 'KhKd'))
    >>> b
    class                       combos  range
    set                              3   9.1%
    overpair                         6  18.2%
    top pair, top kicker            12  36.4%
    top pair, good kicker            3   9.1%
    pocket pair below top card       6  18.2%
    second pair                      3   9.1%
    draw
    backdoor flush draw              6  18.2%
    backdoor straight draw          30  90.9%
    QQ+,AK,KQs,JTs on Ks Td 2c: 33 combos
    """

    range_label: str
    board: str
    game: str
    combos: float
    made: tuple[ClassRow, ...]
    draws: tuple[ClassRow, ...]
    dead: str = ""
    villain_label: str | None = None
    equity: float | None = None
    std_error: float | None = None
    exact: bool | None = None
    trials: int | None = None
    _rows: dict[str, ClassRow] = field(init=False, repr=False, compare=False)

    def __post_init__(self) -> None:
        object.__setattr__(self, "_rows", {row.name: row for row in (*self.made, *self.draws)})

    def __getitem__(self, name: str) -> ClassRow:
        row = self._rows.get(name)
        if row is not None:
            return row
        if name not in MADE_CLASSES and name not in DRAW_FLAGS:
            raise KeyError(f"{name!r} is not a hand class or a draw flag")
        return ClassRow(name, 0.0, 0.0, ())

    def __reduce__(self) -> tuple[Any, ...]:
        fields = (self.range_label, self.board, self.game, self.combos, self.made, self.draws, self.dead)
        return (Breakdown, (*fields, self.villain_label, self.equity, self.std_error, self.exact, self.trials))

    def to_dict(self) -> dict[str, Any]:
        """The breakdown as plain data, ready for ``json.dumps`` (fractions, not percentages)."""
        return {
            "range": self.range_label,
            "board": self.board,
            "dead": self.dead,
            "game": self.game,
            "combos": self.combos,
            "villain": self.villain_label,
            "equity": self.equity,
            "std_error": self.std_error,
            "exact": self.exact,
            "trials": self.trials,
            "made": [row.to_dict() for row in self.made],
            "draws": [row.to_dict() for row in self.draws],
        }

    def plot(self, ax: Any = None) -> Any:
        """Stacked bars by class: one bar per made class, then per draw, as long as its
        share of the range; against a villain the coloured part is the share its
        equity wins (on the equity scale; whiskers of two standard errors when
        sampled), the grey part the rest. Returns the
        matplotlib ``Axes`` (drawn on ``ax`` when given, else on a new figure).
        Needs matplotlib (``pip install 'corvu[plot]'``)."""
        return _plot.breakdown_plot(self, ax)

    def _columns(self) -> list[str]:
        columns = ["class", "combos", "range"]
        if self.villain_label is not None:
            columns.append("equity")
            if not self.exact:
                columns.append("std err")
        return columns

    def _cells(self, row: ClassRow) -> list[str]:
        cells = [row.name, _count(row.combos), f"{100 * row.fraction:.1f}%"]
        if self.villain_label is not None:
            cells.append("-" if row.equity is None else f"{100 * row.equity:.1f}%")
            if not self.exact:
                cells.append("-" if row.std_error is None else f"{100 * row.std_error:.2f}%")
        return cells

    def _summary(self) -> str:
        dead = f", {self.dead} dead" if self.dead else ""
        text = f"{self.range_label} on {self.board}{dead}: {_count(self.combos)} combos"
        if self.villain_label is None:
            return text
        equity = "-" if self.equity is None else f"{100 * self.equity:.2f}%"
        how = f"exact: {self.trials:,} boards" if self.exact else f"sampled: {self.trials:,} deals per row"
        return f"{text}; equity against {self.villain_label} {equity}, {how}"

    def __repr__(self) -> str:
        columns = self._columns()
        rows = [self._cells(row) for row in self.made]
        draw_rows = [self._cells(row) for row in self.draws]
        every = [columns, *rows, *draw_rows]
        widths = [max(len(row[c]) for row in every) for c in range(len(columns))]

        def line(cells: list[str]) -> str:
            text = "  ".join(cell.ljust(widths[0]) if c == 0 else cell.rjust(widths[c]) for c, cell in enumerate(cells))
            return text.rstrip()

        lines = [line(columns), *(line(row) for row in rows)]
        if draw_rows:
            lines += ["draw", *(line(row) for row in draw_rows)]
        lines.append(self._summary())
        return "\n".join(lines)

    def _repr_html_(self) -> str:
        columns = self._columns()
        head = "".join(f"<th>{html.escape(column)}</th>" for column in columns)

        def body(rows: tuple[ClassRow, ...]) -> str:
            return "".join(
                "<tr>" + "".join(f"<td>{html.escape(cell)}</td>" for cell in self._cells(row)) + "</tr>" for row in rows
            )

        draws = f'<tr><th colspan="{len(columns)}">draws</th></tr>{body(self.draws)}' if self.draws else ""
        caption = f"<caption>{html.escape(self._summary())}</caption>"
        return f"<table>{caption}<tr>{head}</tr>{body(self.made)}{draws}</table>"


def _count(weight: float) -> str:
    """Weighted combos: whole numbers plain, others with up to two decimals."""
    return f"{weight:,.0f}" if weight == round(weight) else f"{weight:,.2f}".rstrip("0")


@dataclass(frozen=True)
class _Combos:
    """The combos a breakdown sorts: masks, range weights and class codes; with a
    villain, each combo's equity (NaN: none) and the villain weight it meets."""

    masks: Masks
    weights: Floats
    codes: numpy.ndarray
    equities: Floats | None = None
    met: Floats | None = None
    exact: bool = True  # whether the equities are (their standard errors 0; else unknown)


def _codes(masks: Masks, board: int, game: GameType) -> numpy.ndarray:
    return classify_many(masks, numpy.full(len(masks), board, dtype=numpy.uint64), game=game)


def _row(name: str, selected: numpy.ndarray, combos: _Combos, total: float, cards: int) -> ClassRow | None:
    weights = combos.weights[selected]
    weight = float(weights.sum())
    if not selected.any():
        return None
    hands = tuple(combo_texts(combos.masks[selected], cards))
    if combos.equities is None or combos.met is None:
        return ClassRow(name, weight, weight / total, hands)
    aggregate = weights * combos.met[selected]
    equities = combos.equities[selected]
    scored = ~numpy.isnan(equities)
    pairs = float(aggregate[scored].sum())
    equity = float((aggregate[scored] * equities[scored]).sum()) / pairs if pairs > 0 else None
    std_error = 0.0 if equity is not None and combos.exact else None
    return ClassRow(name, weight, weight / total, hands, equity, std_error)


def _rows(combos: _Combos, game: GameType) -> tuple[tuple[ClassRow, ...], tuple[ClassRow, ...]]:
    total = float(combos.weights.sum())
    cards = hole_count(game)
    made_numbers = combos.codes & CLASS_MASK
    flags = combos.codes >> FLAG_SHIFT & FLAG_MASK
    made = (_row(MADE_CLASSES[number], made_numbers == number, combos, total, cards) for number in class_order(game))
    draws = (_row(DRAW_FLAGS[flag], (flags >> flag & 1) == 1, combos, total, cards) for flag in flag_order(game))
    return tuple(row for row in made if row), tuple(row for row in draws if row)


def from_range_equity(result: RangeEquity) -> Breakdown:
    """The breakdown of the hero combos of a range-equity result, with their equities."""
    kind = game_type(result.game)
    board = mask(result.board)
    if not 3 <= board.bit_count() <= 5:
        raise ValueError("by_class() needs a board of 3 to 5 cards; this result has none")
    masks = combo_masks([text for text, _, _ in result.hero])
    weights = numpy.array([weight for _, _, weight in result.hero], dtype=numpy.float64)
    equities = numpy.array([value for _, value, _ in result.hero], dtype=numpy.float64)
    villains = combo_masks([text for text, _, _ in result.villain])
    villain_weights = numpy.array([weight for _, _, weight in result.villain], dtype=numpy.float64)
    met = met_weights(masks, villains, villain_weights, hole_count(kind))
    combos = _Combos(masks, weights, _codes(masks, board, kind), equities, met, result.exact)
    made, draws = _rows(combos, kind)
    return Breakdown(
        range_label=result.hero_label,
        board=result.board,
        game=result.game,
        combos=float(weights.sum()),
        made=made,
        draws=draws,
        dead=result.dead,
        villain_label=result.villain_label,
        equity=result.hero_equity,
        std_error=result.std_error,
        exact=result.exact,
        trials=result.trials,
    )


def breakdown(
    range: RangeLike,
    board: CardsLike,
    game: GameLike = "holdem",
    dead: CardsLike | None = None,
    villain: RangeLike | None = None,
    *,
    iterations: int | None = None,
    seed: int | None = None,
    threads: int = 0,
    progress: bool | Progress = False,
) -> Breakdown:
    """Sorts a range's combos on a board into made-hand classes and draws (see :func:`classify`).

    Each row holds the combos of one class or draw flag, their weight and
    their share of the range; only combos that miss the board and the
    ``dead`` cards count. With a ``villain`` (a range or a hand) each row also
    gets its equity against it, every combo weighted as the range's aggregate
    equity weights it (its own weight times the villain weight it meets), so
    that the made-hand rows recombine into the range's equity. The equities
    are exact (from the per-combo range equity) when
    :func:`range_equity` would enumerate (``iterations=None``) or with
    ``iterations=0``; otherwise each row samples its own deals,
    ``iterations`` of them (200,000 by default, ``seed`` for repeatable runs)
    and gives a standard error. ``progress`` is as for :func:`equity` (sampled
    rows count as one run).

    >>> b = breakdown("QQ+,AK,KQs,JTs", "Ks Td 2c", villain="JJ,TT,AQs")
    >>> round(b["second pair"].equity, 4), round(b.equity, 4), b.exact
    (0.3871, 0.669, True)
    >>> print(repr(b).splitlines()[1])
    set                              3   9.1%   92.7%
    """
    kind = class_game(game)
    board_mask = mask(board)
    check_board(board_mask, (3, 4, 5))
    dead_mask = 0 if dead is None else mask(dead)
    check_deal([], kind, board=board_mask, dead=dead_mask)
    label = player_label(range)
    dead_text = spaced_text(dead_mask)
    if villain is None:
        combos = _live_combos(as_range(range, kind, "the range"), board_mask, dead_mask, kind)
        made, draws = _rows(combos, kind)
        return Breakdown(
            label, spaced_text(board_mask), game_key(kind), float(combos.weights.sum()), made, draws, dead_text
        )
    hero, villain_range = prepare_ranges(range, villain, board_mask, kind, dead_mask)[:2]
    if iterations is None:
        ranges = [_plan.combos(hero), _plan.combos(villain_range)]
        exact = _plan.is_cheap(_plan.plan(_plan.RANGE_PER_COMBO, kind, board_mask, dead_mask, ranges=ranges))
    else:
        exact = iterations == 0
    if exact:
        result = range_equity(
            hero, villain_range, board_mask, game=kind, iterations=0, threads=threads, dead=dead_mask, progress=progress
        )
        combos = _live_combos(hero, board_mask, dead_mask, kind)
        scored = dict(
            zip(
                combo_masks([text for text, _, _ in result.hero]).tolist(), (e for _, e, _ in result.hero), strict=False
            )
        )
        equities = numpy.array([scored.get(hand, numpy.nan) for hand in combos.masks.tolist()], dtype=numpy.float64)
        villains = combo_masks([text for text, _, _ in result.villain])
        villain_weights = numpy.array([weight for _, _, weight in result.villain], dtype=numpy.float64)
        met = met_weights(combos.masks, villains, villain_weights, hole_count(kind))
        made, draws = _rows(_Combos(combos.masks, combos.weights, combos.codes, equities, met), kind)
        equity, std_error, trials = result.hero_equity, 0.0, result.trials
    else:
        samples = ROW_SAMPLES if iterations is None else iterations
        plan = _plan.options(samples, seed, threads)
        combos = _live_combos(hero, board_mask, dead_mask, kind)
        made, draws = _rows(combos, kind)
        with reporter(progress, "breakdown") as report:
            runs = 1 + len(made) + len(draws)
            sample = _Sampler(villain_range.native, board_mask, dead_mask, plan, kind, _RunsProgress(report, runs))
            made = tuple(sample.row(row, combos) for row in made)
            draws = tuple(sample.row(row, combos) for row in draws)
            equity, std_error = sample.run(hero.native)
        trials = samples
    return Breakdown(
        range_label=label,
        board=spaced_text(board_mask),
        game=game_key(kind),
        combos=float(combos.weights.sum()),
        made=made,
        draws=draws,
        dead=dead_text,
        villain_label=player_label(villain),
        equity=equity,
        std_error=std_error,
        exact=exact,
        trials=trials,
    )


def _live_combos(player: Range, board: int, dead: int, game: GameType) -> _Combos:
    """The combos of a range that miss the board and the dead cards, with their weights and class codes."""
    weights = player.weights()
    live = [(hand, weight) for hand, weight in weights.items() if not hand & (board | dead)]
    if not live:
        raise ValueError("the range has no hand left beside the board" + (" and the dead cards" if dead else ""))
    masks = numpy.array([hand for hand, _ in live], dtype=numpy.uint64)
    return _Combos(masks, numpy.array([weight for _, weight in live], dtype=numpy.float64), _codes(masks, board, game))


@dataclass
class _RunsProgress:
    """Progress over several engine runs of equal size, reported as one: run k at
    ``done`` of ``total`` is ``k * total + done`` of ``runs * total``."""

    report: Progress | None
    runs: int
    finished: int = 0

    def __call__(self, done: int, total: int) -> None:
        if self.report is not None:
            self.report(self.finished * total + done, self.runs * total)

    def next_run(self) -> None:
        self.finished += 1


@dataclass
class _Sampler:
    """Sampled equity of sub-ranges against the villain: one aggregate run each."""

    villain: native_range.Range
    board: int
    dead: int
    plan: simulation.SimulationOptions
    game: GameType
    progress: _RunsProgress

    def run(self, hero: native_range.Range) -> tuple[float, float]:
        try:
            with _plan.engine_limits():
                result = simulation.calculate_range_equity(
                    hero,
                    self.villain,
                    self.board,
                    self.plan,
                    simulation.RangeEquityMode.AggregateOnly,
                    dead_mask=self.dead,
                    progress=self.progress if self.progress.report is not None else None,
                )
        finally:
            self.progress.next_run()
        return result.hero_aggregate_equity, result.aggregate_std_error

    def row(self, row: ClassRow, combos: _Combos) -> ClassRow:
        chosen = set(combo_masks(list(row.hands)).tolist())
        picked = [
            native_range.Combo(hand, weight)
            for hand, weight in zip(combos.masks.tolist(), combos.weights.tolist(), strict=False)
            if hand in chosen
        ]
        try:
            equity, std_error = self.run(native_range.Range(picked, self.game))
        except ValueError as error:  # the engine's refusal, as engine_limits words it
            if "block each other" not in str(error):
                raise
            return row  # no deal of these combos meets a villain combo
        return ClassRow(row.name, row.combos, row.fraction, row.hands, equity, std_error)
