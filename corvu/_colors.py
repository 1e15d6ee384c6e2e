"""The colour scales of grids, plots and the web page, and readable text on them.

Equities use a diverging red-yellow-green scale centred on 50 %; range weights
a white-to-blue scale. Each scale is a list of (position, colour) anchors with
linear interpolation between them; the web page receives the same anchors from
the server, so a colour means the same everywhere. Text on a colour is black or
white, whichever contrasts more: that choice never falls below a contrast
ratio of 4.58 (the worst case is a background of relative luminance 0.179).
"""

from __future__ import annotations

import itertools

Anchor = tuple[float, str]

EQUITY_SCALE: list[Anchor] = [
    (0.0, "#d73027"),
    (0.25, "#fc8d59"),
    (0.5, "#ffffbf"),
    (0.75, "#91cf60"),
    (1.0, "#1a9850"),
]
"""Equity 0 .. 1: red, yellow at 50 %, green."""

WEIGHT_SCALE: list[Anchor] = [(0.0, "#eff3ff"), (0.5, "#6baed6"), (1.0, "#08519c")]
"""Weight 0 .. 1 of a class in a range: pale to deep blue."""

EMPTY = "#f2f2f2"
"""A cell the range does not hold."""
EMPTY_TEXT = "#595959"
"""Its text: muted, still 6.2:1 on EMPTY."""

BLACK, WHITE = "#000000", "#ffffff"


def _rgb(colour: str) -> tuple[int, int, int]:
    value = int(colour.lstrip("#"), 16)
    return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF


def _hex(rgb: tuple[float, float, float]) -> str:
    return "#" + "".join(f"{round(max(0.0, min(255.0, part))):02x}" for part in rgb)


def on_scale(scale: list[Anchor], value: float) -> str:
    """The colour of ``value`` (clamped to the scale's ends) as "#rrggbb".

    >>> on_scale(EQUITY_SCALE, 0.5), on_scale(EQUITY_SCALE, 2.0)
    ('#ffffbf', '#1a9850')
    """
    value = max(scale[0][0], min(scale[-1][0], value))
    for (low, low_colour), (high, high_colour) in itertools.pairwise(scale):
        if value <= high:
            t = (value - low) / (high - low)
            start, end = _rgb(low_colour), _rgb(high_colour)
            r, g, b = (a + (b - a) * t for a, b in zip(start, end, strict=False))
            return _hex((r, g, b))
    return scale[-1][1]


def equity_colour(value: float) -> str:
    """The colour of an equity (a fraction) on the diverging scale."""
    return on_scale(EQUITY_SCALE, value)


def weight_colour(value: float) -> str:
    """The colour of a class weight; EMPTY for a class not held."""
    return EMPTY if value <= 0.0 else on_scale(WEIGHT_SCALE, value)


def luminance(colour: str) -> float:
    """Relative luminance of an sRGB colour, 0 (black) to 1 (white)."""

    def linear(part: int) -> float:
        c = part / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(part) for part in _rgb(colour))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(first: str, second: str) -> float:
    """The contrast ratio of two colours, 1 (none) to 21 (black on white).

    >>> round(contrast(BLACK, WHITE), 1)
    21.0
    """
    high, low = sorted((luminance(first), luminance(second)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def text_colour(background: str) -> str:
    """Black or white, whichever reads better on ``background``."""
    if background == EMPTY:
        return EMPTY_TEXT
    return BLACK if contrast(background, BLACK) >= contrast(background, WHITE) else WHITE
