"""Matplotlib pictures of ranges and equities (the plot extra).

matplotlib is imported on the first plot, so the package never needs it
otherwise; pyplot picks its backend as usual, and Agg draws without a display.
Colours come from corvu._colors, as in the notebook grids and the web page.
"""

from __future__ import annotations

import importlib
from collections.abc import Mapping, Sequence
from typing import TYPE_CHECKING, Any

from corvu import _colors, _grid

if TYPE_CHECKING:
    from corvu._breakdown import Breakdown
    from corvu._equity import Equity
    from corvu._range_equity import RangeEquity

WHISKER_ERRORS = 2
"""Whiskers of sampled equities reach this many standard errors each way (about 95 %)."""

SHARE_COLOUR = "#6baed6"
"""A breakdown row's share of the range when no equity splits it."""
LOST_COLOUR = "#d9d9d9"
"""The part of a breakdown row's share that its equity does not win."""


def _pyplot() -> Any:
    try:
        return importlib.import_module("matplotlib.pyplot")
    except ImportError:
        raise ImportError("plots need matplotlib: pip install 'corvu[plot]'") from None


def _axes(ax: Any, size: tuple[float, float]) -> Any:
    if ax is not None:
        return ax
    _figure, created = _pyplot().subplots(figsize=size, layout="constrained")
    return created


def _colormap(name: str, scale: list[_colors.Anchor]) -> Any:
    colors = importlib.import_module("matplotlib.colors")
    return colors.LinearSegmentedColormap.from_list(name, scale)


def _rgb(colour: str) -> tuple[float, float, float]:
    value = int(colour.lstrip("#"), 16)
    return ((value >> 16) & 0xFF) / 255, ((value >> 8) & 0xFF) / 255, (value & 0xFF) / 255


def _class_grid(ax: Any, values: Mapping[str, float], *, equity: bool, title: str) -> Any:
    """The 13 x 13 class grid on ``ax``, each cell coloured and labelled, with a colour bar."""
    cells: list[list[tuple[float, float, float]]] = []
    for row in _grid.LABELS:
        line = []
        for name in row:
            value = values.get(name)
            if value is None or (not equity and value <= 0.0):
                colour, label = _colors.EMPTY, name
            elif equity:
                colour, label = _colors.equity_colour(value), f"{name}\n{100 * value:.0f}"
            else:
                colour, label = _colors.weight_colour(value), f"{name}\n{value:.2f}"
            line.append(colour)
            x, y = len(line) - 1, len(cells)
            ax.text(x, y, label, ha="center", va="center", fontsize=6.5, color=_colors.text_colour(colour))
        cells.append([_rgb(colour) for colour in line])
    ax.imshow(cells, interpolation="nearest")
    ax.set_xticks([x - 0.5 for x in range(1, 13)], minor=True)
    ax.set_yticks([y - 0.5 for y in range(1, 13)], minor=True)
    ax.grid(which="minor", color="#9e9e9e", linewidth=0.6)
    ax.tick_params(which="both", length=0, labelbottom=False, labelleft=False)
    ax.set_title(title, fontsize=10)
    scale = _colors.EQUITY_SCALE if equity else _colors.WEIGHT_SCALE
    cm = importlib.import_module("matplotlib.cm")
    mappable = cm.ScalarMappable(cmap=_colormap("corvu", scale))
    mappable.set_clim(0, 100 if equity else 1)
    bar = ax.figure.colorbar(mappable, ax=ax, fraction=0.046, pad=0.03)
    bar.set_label("equity %" if equity else "weight")
    return ax


def range_plot(weights: Mapping[str, float], title: str, ax: Any) -> Any:
    """A heat map of class weights."""
    return _class_grid(_axes(ax, (6.2, 5.4)), weights, equity=False, title=title)


def _distribution(ax: Any, sides: Sequence[tuple[str, list[tuple[str, float, float]]]]) -> Any:
    """Each range's combos sorted from best to worst: x is the share of the range (by weight), y the equity."""
    for (label, entries), colour in zip(sides, ("#1f5fa8", "#b2182b"), strict=False):
        ranked = sorted(entries, key=lambda entry: entry[1], reverse=True)
        total = sum(weight for _text, _value, weight in ranked) or 1.0
        xs, ys, covered = [0.0], [], 0.0
        for _text, value, weight in ranked:
            covered += weight
            xs.append(100 * covered / total)
            ys.append(100 * value)
        if ys:
            ax.stairs(ys, xs, baseline=None, label=label, color=colour, linewidth=1.6)
    ax.axhline(50, color="#777777", linewidth=0.8, linestyle="--")
    ax.set_xlim(0, 100)
    ax.set_ylim(0, 100)
    ax.set_xlabel("share of the range, best combos first (%)")
    ax.set_ylabel("equity (%)")
    ax.set_title("equity distribution", fontsize=10)
    ax.legend(loc="upper right", fontsize=8)
    return ax


def range_equity_plot(result: RangeEquity, ax: Any, kind: str) -> Any:
    if kind not in ("both", "grid", "distribution"):
        raise ValueError(f"kind must be 'both', 'grid' or 'distribution', not {kind!r}")
    holdem = result.game == "holdem"
    if kind != "distribution" and not holdem:
        raise ValueError(f"the class grid is for Hold'em ranges; these are {result.game}: use kind='distribution'")
    sides = [
        (f"hero {result.hero_label} ({100 * result.hero_equity:.1f}%)", result.hero),
        (f"villain {result.villain_label} ({100 * result.villain_equity:.1f}%)", result.villain),
    ]
    title = f"hero {result.hero_label}: {100 * result.hero_equity:.2f}%"
    if kind == "grid":
        return _class_grid(_axes(ax, (6.2, 5.4)), result.class_equities("hero"), equity=True, title=title)
    if kind == "distribution":
        return _distribution(_axes(ax, (6.0, 4.2)), sides)
    if ax is None:
        _figure, ax = _pyplot().subplots(1, 2, figsize=(12.5, 5.4), layout="constrained")
    if len(ax) != 2:
        raise ValueError("kind='both' draws on two Axes: pass ax=(grid_ax, distribution_ax)")
    _class_grid(ax[0], result.class_equities("hero"), equity=True, title=title)
    _distribution(ax[1], sides)
    return tuple(ax)


def equity_plot(result: Equity, ax: Any) -> Any:
    """One bar per player, coloured on the equity scale; whiskers when sampled."""
    ax = _axes(ax, (1.2 + 1.1 * len(result.players), 3.8))
    positions = list(range(len(result.players)))
    heights = [100 * value for value in result.equity]
    colours = [_colors.equity_colour(value) for value in result.equity]
    errors = None if result.exact else [100 * WHISKER_ERRORS * error for error in result.std_error]
    ax.bar(positions, heights, color=colours, edgecolor="#555555", yerr=errors, capsize=6 if errors else 0)
    for x, height in zip(positions, heights, strict=False):
        ax.text(x, height + 1.5, f"{height:.1f}%", ha="center", va="bottom", fontsize=9)
    ax.set_xticks(positions, result.players)
    ax.set_ylim(0, 105)
    ax.set_ylabel("equity (%)")
    how = "exact" if result.exact else f"sampled, whiskers ±{WHISKER_ERRORS} std err"
    ax.set_title(f"{how}: {result.trials:,} boards", fontsize=10)
    return ax


def breakdown_plot(result: Breakdown, ax: Any) -> Any:
    """One horizontal bar per row (made classes, then draws), as long as its share of
    the range; against a villain each bar is stacked: the share its equity wins,
    on the equity scale (with whiskers when sampled), then the rest in grey."""
    rows = [*result.made, *result.draws]
    # Made classes from the top, a blank line, then the draws.
    places = [*range(len(result.made)), *(len(result.made) + 1 + i for i in range(len(result.draws)))]
    ax = _axes(ax, (7.0, 1.2 + 0.3 * (places[-1] + 1 if places else 1)))
    for place, row in zip(places, rows, strict=True):
        share = 100 * row.fraction
        if row.equity is None:
            ax.barh(place, share, color=SHARE_COLOUR, edgecolor="#555555", label=row.name)
            text = f"{share:.1f}%"
        else:
            won = share * row.equity
            # Sampled rows: whiskers of two standard errors of the equity, scaled to the bar.
            spread = None if result.exact or not row.std_error else share * WHISKER_ERRORS * row.std_error
            colour = _colors.equity_colour(row.equity)
            ax.barh(place, won, xerr=spread, capsize=3, color=colour, edgecolor="#555555", label=row.name)
            ax.barh(place, share - won, left=won, color=LOST_COLOUR, edgecolor="#555555")
            text = f"{share:.1f}%, equity {100 * row.equity:.1f}%"
        ax.text(share + 1, place, text, va="center", fontsize=8)
    ax.set_yticks(places, [row.name for row in rows], fontsize=8)
    ax.set_ylim(places[-1] + 0.7 if places else 0.7, -0.7)
    if result.draws:
        ax.axhline(len(result.made), color="#9e9e9e", linewidth=0.6)
        ax.text(0, len(result.made), "draws", va="center", fontsize=8, color="#555555", backgroundcolor="white")
    ax.set_xlim(0, 125)
    ax.set_xticks([0, 25, 50, 75, 100])
    against = result.villain_label is not None
    ax.set_xlabel("share of the range (%)" + ("; coloured: the part its equity wins" if against else ""))
    ax.set_title(result._summary().replace("; ", "\n", 1), fontsize=10)  # the table's own last line
    return ax
