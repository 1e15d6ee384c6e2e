"""Pictures of results: the colour scales, notebook grids that read on every
colour, matplotlib plots drawn headless, and progress off a terminal."""

import io
import re
import sys

import pytest

import corvu
from corvu import _colors, _grid

FLOP = "Ts9s2d"
OMAHA = ("AsAhKsKh,AdAcKdKc", "QsQhJsJh,QdQcJdJc")


def test_contrast_matches_published_ratios():
    # Ratios of the common definition of relative luminance (sRGB, 0.05 flare).
    assert _colors.contrast("#000000", "#ffffff") == pytest.approx(21.0)
    assert _colors.contrast("#777777", "#ffffff") == pytest.approx(4.48, abs=0.01)
    assert _colors.contrast("#595959", "#ffffff") == pytest.approx(7.0, abs=0.01)
    assert _colors.contrast("#ff0000", "#ffffff") == pytest.approx(4.0, abs=0.01)


@pytest.mark.parametrize("scale", [_colors.EQUITY_SCALE, _colors.WEIGHT_SCALE], ids=["equity", "weight"])
def test_text_reads_on_every_colour_of_the_scales(scale):
    for step in range(1001):
        background = _colors.on_scale(scale, step / 1000)
        assert _colors.contrast(background, _colors.text_colour(background)) >= 4.5, background
    assert _colors.contrast(_colors.EMPTY, _colors.text_colour(_colors.EMPTY)) >= 4.5


def test_equity_scale_diverges_around_one_half():
    def rgb(colour):
        return [int(colour[i : i + 2], 16) for i in (1, 3, 5)]

    low, middle, high = (rgb(_colors.equity_colour(value)) for value in (0.0, 0.5, 1.0))
    assert low[0] > low[1]
    assert high[1] > high[0]
    assert middle[0] > 200
    assert middle[1] > 200
    # Equal steps either side of 50 % move as far from the middle colour.
    for delta in (0.1, 0.2, 0.4):
        below, above = rgb(_colors.equity_colour(0.5 - delta)), rgb(_colors.equity_colour(0.5 + delta))
        assert below != above
        assert below[0] >= above[0]
        assert below[1] <= above[1]
    assert _colors.equity_colour(-1.0) == _colors.equity_colour(0.0)


def cells(page):
    """(background, text colour, text) of every grid cell of an HTML page."""
    pattern = r'<td style="[^"]*background:(#[0-9a-f]{6});color:(#[0-9a-f]{6})"[^>]*>(.*?)</td>'
    return re.findall(pattern, page)


def test_range_html_is_a_bordered_grid_of_equal_cells():
    held = corvu.Range("QQ+,AKs:0.5,T9s:0.25")
    page = held._repr_html_()
    found = cells(page)
    assert len(found) == 169
    assert page.count("<tr>") == 13
    assert "table-layout:fixed" in page
    assert "sans-serif" in page
    assert "border:1px solid" in page
    assert len(set(re.findall(r"width:(\d+)px;height:(\d+)px", page))) == 1  # every cell the same size
    shown = {text.split("<br>")[0]: (background, text) for background, _colour, text in found}
    assert shown["AA"] == (_colors.weight_colour(1.0), "AA<br>1.00")
    assert shown["AKs"] == (_colors.weight_colour(0.5), "AKs<br>0.50")
    assert shown["22"] == (_colors.EMPTY, "22")
    assert f"QQ+,AKs:0.5,T9s:0.25: {len(held)} combos" in page
    for background, colour, _text in found:
        assert _colors.contrast(background, colour) >= 4.5


def test_range_equity_html_shows_both_grids_aggregates_and_a_legend():
    result = corvu.range_equity("QQ+,AKs", "JJ-88,AQs+", FLOP)
    page = result._repr_html_()
    found = cells(page)
    assert len(found) == 2 + 2 * 169 + 11  # both aggregates, hero grid, villain grid, legend strip
    assert [text for _b, _c, text in found[:2]] == [
        f"{100 * result.hero_equity:.2f}%",
        f"{100 * result.villain_equity:.2f}%",
    ]
    for side, grid in (("hero", found[2:171]), ("villain", found[171:340])):
        values = result.class_equities(side)
        for (background, _colour, text), name in zip(grid, (n for row in _grid.LABELS for n in row), strict=False):
            if name in values:
                assert background == _colors.equity_colour(values[name])
                assert text == f"{name}<br>{100 * values[name]:.1f}%"
    assert f"{100 * result.hero_equity:.2f}%" in page
    assert f"{100 * result.villain_equity:.2f}%" in page
    assert "0%" in page
    assert "50%" in page
    assert "100%" in page
    assert "red below 50 %" in page
    for background, colour, _text in found:
        assert _colors.contrast(background, colour) >= 4.5
    omaha = corvu.range_equity(*OMAHA, FLOP, game="plo")._repr_html_()
    assert "<td" in omaha
    assert "hero" in omaha
    assert "villain" in omaha


def test_equity_html_colours_each_equity_and_escapes_names():
    result = corvu.equity("AhKh", "QQ+,AKs", board=FLOP)
    page = result._repr_html_()
    assert page.count("<tr>") == 3 + 1  # header, two players; the legend strip
    assert f"background:{_colors.equity_colour(result.equity[0])}" in page
    assert "exact: 1,176 boards" in page
    hostile = corvu.Equity(["<b>x</b>", "y"], [0.5, 0.5], [0.5, 0.5], [0.0, 0.0], [0.0, 0.0], 1, True)._repr_html_()
    assert "<b>x</b>" not in hostile
    assert "&lt;b&gt;x&lt;/b&gt;" in hostile


@pytest.fixture
def pyplot():
    matplotlib = pytest.importorskip("matplotlib", reason="the plot extra (matplotlib) is not installed")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    yield plt
    plt.close("all")


def png_of(axes):
    out = io.BytesIO()
    axes.figure.savefig(out, format="png")
    return out.getvalue()


def test_range_plot_is_a_heat_map_of_weights(pyplot):
    ax = corvu.Range("QQ+,AKs:0.5").plot()
    image = ax.get_images()[0].get_array()
    assert image.shape[:2] == (13, 13)
    aa, aks, deuces = image[0][0], image[0][1], image[12][12]
    assert list(aa[:3]) == pytest.approx([c / 255 for c in bytes.fromhex(_colors.weight_colour(1.0)[1:])])
    assert list(aks[:3]) == pytest.approx([c / 255 for c in bytes.fromhex(_colors.weight_colour(0.5)[1:])])
    assert list(deuces[:3]) == pytest.approx([c / 255 for c in bytes.fromhex(_colors.EMPTY[1:])])
    assert png_of(ax).startswith(b"\x89PNG")
    with pytest.raises(ValueError, match="Hold'em"):
        corvu.Range("AA**", "plo").plot()


def test_range_equity_plot_draws_the_grid_and_both_curves(pyplot):
    result = corvu.range_equity("QQ+,AKs", "JJ-88,AQs+", FLOP)
    grid_ax, curve_ax = result.plot()
    assert grid_ax.get_images()
    assert len(curve_ax.patches) == 2
    hero_curve = curve_ax.patches[0]
    heights = list(hero_curve.get_data().values)
    assert heights == sorted(heights, reverse=True)
    assert len(heights) == len(result.hero)
    assert heights[0] == pytest.approx(100 * max(value for _text, value, _weight in result.hero))
    _figure, given = pyplot.subplots()
    assert result.plot(ax=given, kind="distribution") is given
    assert result.plot(kind="grid").get_images()
    with pytest.raises(ValueError, match="kind"):
        result.plot(kind="pie")
    omaha = corvu.range_equity(*OMAHA, FLOP, game="plo")
    assert omaha.plot(kind="distribution").patches
    with pytest.raises(ValueError, match="Hold'em"):
        omaha.plot()


def bars_of(axes):
    from matplotlib.container import BarContainer

    return next(container for container in axes.containers if isinstance(container, BarContainer))


def test_equity_plot_has_whiskers_only_when_sampled(pyplot):
    exact = corvu.equity("AhKh", "QsQd", board=FLOP).plot()
    bars = exact.patches
    assert [bar.get_height() for bar in bars] == pytest.approx(
        [100 * v for v in corvu.equity("AhKh", "QsQd", board=FLOP).equity]
    )
    assert not bars_of(exact).errorbar
    sampled_result = corvu.equity("AhKh", "QQ+", "JJ-99", iterations=50_000, seed=2)
    sampled = sampled_result.plot()
    lines = bars_of(sampled).errorbar.lines[2][0].get_segments()
    spans = [segment[1][1] - segment[0][1] for segment in lines]
    assert spans == pytest.approx([2 * 2 * 100 * error for error in sampled_result.std_error])
    _figure, given = pyplot.subplots()
    assert sampled_result.plot(ax=given) is given


def run_with_progress(progress, monkeypatch, terminal):
    err = io.StringIO()
    err.isatty = lambda: terminal
    monkeypatch.setattr(sys, "stderr", err)
    corvu.equity("AhKh", "QQ+", "JJ-99", iterations=300_000, seed=1, progress=progress)
    return err.getvalue()


def test_progress_off_a_terminal_is_one_plain_line_and_only_when_asked(monkeypatch):
    line = run_with_progress(True, monkeypatch, terminal=False)
    assert re.fullmatch(r"equity: [\d,]+ of 300,000 in \d+\.\d\d s\n", line) or line.startswith("equity: done in ")
    assert "\r" not in line
    assert run_with_progress(False, monkeypatch, terminal=False) == ""
    seen = []
    assert run_with_progress(lambda done, total: seen.append(total), monkeypatch, terminal=False) == ""


def test_progress_on_a_terminal_draws_a_tqdm_auto_bar(monkeypatch):
    import tqdm.auto

    made = []
    original = tqdm.auto.tqdm

    class Recording(original):
        def __init__(self, *args, **kwargs):
            made.append(kwargs.get("desc"))
            super().__init__(*args, **kwargs)

    monkeypatch.setattr(tqdm.auto, "tqdm", Recording)
    run_with_progress(True, monkeypatch, terminal=True)
    assert made == ["equity"]


def bar_rows(axes):
    """(row name, [(left, width, colour), ...]) per bar of a breakdown plot, top to bottom."""
    names = {
        round(tick): label.get_text() for tick, label in zip(axes.get_yticks(), axes.get_yticklabels(), strict=True)
    }
    rows = {}
    for patch in axes.patches:
        place = round(patch.get_y() + patch.get_height() / 2)
        rows.setdefault(place, []).append((patch.get_x(), patch.get_width(), patch.get_facecolor()[:3]))
    return [(names[place], sorted(rows[place])) for place in sorted(rows)]


def rgb_of(colour):
    return pytest.approx([c / 255 for c in bytes.fromhex(colour[1:])])


def test_breakdown_plot_stacks_each_rows_share_by_its_equity(pyplot):
    result = corvu.breakdown("QQ+,AK,KQs,JTs", "Ks Td 2c", villain="JJ,TT,AQs")
    ax = result.plot()
    drawn = bar_rows(ax)
    rows = [*result.made, *result.draws]
    assert [name for name, _bars in drawn] == [row.name for row in rows]
    assert len(result.draws) == 2
    for (_name, bars), row in zip(drawn, rows, strict=True):
        (won_left, won, won_colour), (rest_left, rest, rest_colour) = bars
        assert won_left == 0
        assert rest_left == pytest.approx(won)
        assert won == pytest.approx(100 * row.fraction * row.equity)
        assert won + rest == pytest.approx(100 * row.fraction)
        assert list(won_colour) == rgb_of(_colors.equity_colour(row.equity))
        assert list(rest_colour) != list(won_colour)
    assert "against JJ,TT,AQs" in ax.get_title()
    assert png_of(ax).startswith(b"\x89PNG")
    assert not [container for container in ax.containers if getattr(container, "errorbar", None)]
    sampled = corvu.breakdown("QQ+,AK,KQs,JTs", "Ks Td 2c", villain="JJ,TT,AQs", iterations=20_000, seed=1)
    whiskers = [container.errorbar for container in sampled.plot().containers if getattr(container, "errorbar", None)]
    rows = [*sampled.made, *sampled.draws]
    assert len(whiskers) == len(rows)
    for whisker, row in zip(whiskers, rows, strict=True):
        ((low, high),) = [segment[:, 0] for segment in whisker.lines[2][0].get_segments()]
        assert high - low == pytest.approx(2 * 2 * 100 * row.fraction * row.std_error)
        assert (low + high) / 2 == pytest.approx(100 * row.fraction * row.equity)


def test_breakdown_plot_without_a_villain_and_on_a_given_axes(pyplot):
    result = corvu.breakdown("AA**,KKQQ,JT98ds", "Ts 9h 2d", game="plo")
    _figure, given = pyplot.subplots()
    assert result.plot(ax=given) is given
    drawn = bar_rows(given)
    rows = [*result.made, *result.draws]
    assert [name for name, _bars in drawn] == [row.name for row in rows]
    for (_name, bars), row in zip(drawn, rows, strict=True):
        assert [(left, width) for left, width, _colour in bars] == [(0, pytest.approx(100 * row.fraction))]
    made_only = corvu.breakdown("AA", "Ks 7d 2c").plot()
    assert [name for name, _bars in bar_rows(made_only)] == ["overpair"]


def test_plots_draw_headless_in_a_fresh_process(tmp_path):
    import os
    import subprocess

    pytest.importorskip("matplotlib", reason="the plot extra (matplotlib) is not installed")
    script = (
        "import corvu, matplotlib; "
        "ax = corvu.breakdown('QQ+,AK', 'Ks 7d 2c', villain='JJ').plot(); "
        "assert matplotlib.get_backend().lower() == 'agg', matplotlib.get_backend(); "
        "ax.figure.savefig(__import__('sys').argv[1])"
    )
    environment = {
        key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY", "MPLBACKEND")
    }
    shot = tmp_path / "breakdown.png"
    subprocess.run([sys.executable, "-P", "-c", script, str(shot)], env=environment, check=True, timeout=120)
    assert shot.read_bytes().startswith(b"\x89PNG")
