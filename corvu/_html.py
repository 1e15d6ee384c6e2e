"""Notebook pictures of ranges and equities: HTML tables with inline styles.

Notebooks drop or scope style sheets differently, so every element carries
its own style. Cells of a grid are equal (a fixed table layout), bordered, and
their text is black or white, whichever reads better on the cell's colour.
"""

from __future__ import annotations

import html
from collections.abc import Mapping, Sequence

from corvu import _colors, _grid

_FONT = "font-family:system-ui,-apple-system,'Segoe UI',Roboto,Helvetica,Arial,sans-serif"
_BORDER = "border:1px solid #9e9e9e"
_CELL = f"{_BORDER};width:40px;height:32px;padding:0;text-align:center;vertical-align:middle;overflow:hidden"
_TABLE = f"border-collapse:collapse;table-layout:fixed;{_FONT};font-size:11px;line-height:1.2"


def _escape(text: object) -> str:
    return html.escape(str(text), quote=True)


def _cell(background: str, lines: Sequence[str], *, title: str = "") -> str:
    colour = _colors.text_colour(background)
    body = "<br>".join(_escape(line) for line in lines)
    hint = f' title="{_escape(title)}"' if title else ""
    return f'<td style="{_CELL};background:{background};color:{colour}"{hint}>{body}</td>'


def class_grid(values: Mapping[str, float], *, equity: bool, caption: str = "") -> str:
    """The 13 x 13 grid of Hold'em classes: weights (0..1) or equities (fractions) per class."""
    rows = []
    for row in _grid.LABELS:
        cells = []
        for name in row:
            value = values.get(name)
            if value is None or (not equity and value <= 0.0):
                cells.append(_cell(_colors.EMPTY, [name]))
            elif equity:
                cells.append(_cell(_colors.equity_colour(value), [name, f"{100 * value:.1f}%"]))
            else:
                cells.append(_cell(_colors.weight_colour(value), [name, f"{value:.2f}"]))
        rows.append("<tr>" + "".join(cells) + "</tr>")
    head = f'<caption style="{_FONT};font-size:12px;text-align:left;padding:2px 0">{_escape(caption)}</caption>'
    return f'<table style="{_TABLE}">{head if caption else ""}{"".join(rows)}</table>'


def equity_legend() -> str:
    """A strip of the diverging equity scale from 0 % to 100 %, its middle marked."""
    steps = [i / 10 for i in range(11)]
    cells = "".join(_cell(_colors.equity_colour(step), [f"{100 * step:.0f}%"]) for step in steps)
    label = f'<caption style="{_FONT};font-size:11px;text-align:left">equity: red below 50 %, green above</caption>'
    return f'<table style="{_TABLE};margin-top:6px">{label}<tr>{cells}</tr></table>'


def _side_by_side(parts: Sequence[str]) -> str:
    boxes = "".join(
        f'<div style="display:inline-block;vertical-align:top;margin:0 12px 8px 0">{p}</div>' for p in parts
    )
    return f'<div style="{_FONT}">{boxes}</div>'


def _note(text: str) -> str:
    return f'<div style="{_FONT};font-size:12px;margin-top:4px">{_escape(text)}</div>'


def range_page(class_weights: Mapping[str, float], caption: str) -> str:
    """A Hold'em range: its grid of class weights."""
    return class_grid(class_weights, equity=False, caption=caption)


def summary_table(header: Sequence[str], rows: Sequence[Sequence[str]], shaded: Sequence[float | None]) -> str:
    """A bordered table; row i's second cell coloured on the equity scale when ``shaded[i]`` is a number."""
    style = f"{_BORDER};padding:3px 8px;text-align:right"
    head = "".join(f'<th style="{style};background:#f7f7f7;color:#000">{_escape(c)}</th>' for c in header)
    body = []
    for row, value in zip(rows, shaded, strict=False):
        cells = []
        for index, text in enumerate(row):
            if index == 1 and value is not None:
                background = _colors.equity_colour(value)
                colour = _colors.text_colour(background)
                cells.append(f'<td style="{style};background:{background};color:{colour}">{_escape(text)}</td>')
            else:
                align = "left" if index == 0 else "right"
                cells.append(f'<td style="{style};text-align:{align};background:#fff;color:#000">{_escape(text)}</td>')
        body.append("<tr>" + "".join(cells) + "</tr>")
    return f'<table style="border-collapse:collapse;{_FONT};font-size:12px"><tr>{head}</tr>{"".join(body)}</table>'


def equity_page(header: Sequence[str], rows: Sequence[Sequence[str]], equities: Sequence[float], note: str) -> str:
    """The players' table, each equity on the diverging scale, with the legend."""
    return summary_table(header, rows, list(equities)) + _note(note) + equity_legend()


def range_equity_page(
    sides: Sequence[tuple[str, str, float, int]],
    grids: Sequence[Mapping[str, float]] | None,
    note: str,
) -> str:
    """Both ranges against each other: (role, label, aggregate equity, combos) per side, their
    class-equity grids when Hold'em, the summary and the legend."""
    rows = [[role, f"{100 * value:.2f}%", label, f"{count:,}"] for role, label, value, count in sides]
    table = summary_table(["side", "equity", "range", "combos"], rows, [side[2] for side in sides])
    if grids is None:
        return table + _note(note) + equity_legend()
    pictures = [
        class_grid(grid, equity=True, caption=f"{role} {label}: {100 * value:.2f}%")
        for grid, (role, label, value, _count) in zip(grids, sides, strict=False)
    ]
    return table + _note(note) + _side_by_side(pictures) + equity_legend()
