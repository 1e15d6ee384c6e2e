"""corvu.Range over _corvu.range.Range: contents, lookups, set operations, grid, errors."""

import itertools
import pickle

import pytest

import corvu
from _corvu import range as native
from _corvu.simulation import GameType
from corvu._cards import combo_text
from corvu._colors import weight_colour


def native_pairs(r):
    return [(combo_text(c.mask), c.weight) for c in r.combos()]


@pytest.mark.parametrize(
    ("text", "game"),
    [("QQ+,AKs:0.5,T9s-76s", "holdem"), ("AhKh,22:0.25", "holdem"), ("", "holdem"), ("AA**:0.5,KKQQds", "plo")],
)
def test_contents_match_the_engine(text, game):
    r = corvu.Range(text, game)
    engine = native.Range.from_string(text, corvu.GameType.Plo if game == "plo" else corvu.GameType.Holdem)
    assert list(r) == native_pairs(engine)
    assert len(r) == engine.size()
    assert r.total_weight == engine.total_weight()
    assert r.game == engine.game


def test_weights_of_hands_and_classes():
    r = corvu.Range("QQ+,AKs:0.5,AhKd")
    assert (r["AhKh"], r[corvu.mask("KdAh")], r["AcKd"], r["QsQh"]) == (0.5, 1.0, 0.0, 1.0)
    assert r["AKs"] == 0.5
    assert r["AK"] == pytest.approx((4 * 0.5 + 1) / 16)
    assert r["QQ+"] == 1.0
    assert r["72o"] == 0.0
    assert "AhKh" in r
    assert "AKo" in r
    assert "AcKd" not in r
    assert "72o" not in r
    with pytest.raises(ValueError, match="'AhKhQh' has 3 cards; a Hold'em hand has 2"):
        r[["Ah", "Kh", "Qh"]]
    plo = corvu.Range("AA**", "plo")
    assert plo["AsAhKdQc"] == 1.0
    assert plo["KKQQ"] == 0.0
    assert plo["AAKK"] == 1.0


@pytest.mark.parametrize(
    ("left", "right"),
    [("QQ+,AKs:0.5", "KK,AKs,AQs:0.25"), ("AA:0.5", "AA"), ("22+", "")],
)
def test_set_operations_match_the_engine(left, right):
    a, b = corvu.Range(left), corvu.Range(right)
    na, nb = native.Range.from_string(left), native.Range.from_string(right)
    assert list(a | b) == native_pairs(na | nb)
    assert list(a & b) == native_pairs(na & nb)
    assert list(a - b) == native_pairs(na - nb)


def test_set_operations_need_ranges_of_one_game():
    with pytest.raises(ValueError, match="cannot combine a Hold'em range with a PLO range"):
        corvu.Range("AA") | corvu.Range("AA**", "plo")
    with pytest.raises(TypeError):
        corvu.Range("AA") | "KK"


def test_from_combos_and_wrapping():
    r = corvu.Range([("AhKh", 0.5), "AsKs", (corvu.mask("AdKd"), 0.25), ["Ac", "Kc"]])
    assert list(r) == [("AhKh", 0.5), ("AsKs", 1.0), ("AdKd", 0.25), ("AcKc", 1.0)]
    assert r == corvu.Range("AhKh:0.5,AsKs,AdKd:0.25,AcKc")
    assert r != corvu.Range("AKs")
    engine = native.Range.from_string("AA")
    wrapped = corvu.Range(engine)
    assert wrapped.native is engine
    assert corvu.Range(wrapped).native is engine
    assert corvu.Range([("AsAhKdQc", 0.5)], "plo").game == GameType.Plo


@pytest.mark.parametrize(
    ("text", "game", "message"),
    [
        ("QQ+ KK", "holdem", "'QQ+ KK': unexpected characters"),
        ("AAx", "holdem", "'AAx': unexpected characters"),
        ("KK,AKsXYZ", "holdem", "'AKsXYZ': unexpected characters"),
        ("AKsfoo", "holdem", "'AKsfoo': unexpected characters"),
        ("KK, AKx", "holdem", "'AKx': non-pair starting hand must end with 's' or 'o'"),
        ("AA:2", "holdem", "'AA:2': range weight must be in (0.0, 1.0]"),
        ("QQ,ZZ", "holdem", "'ZZ': invalid rank char"),
        ("T9s-64s", "holdem", "'T9s-64s': '-' range for connectors must preserve gap"),
        ("AA,KK,AcAd", "holdem", "'AcAd': AdAc is already in the range (from 'AA')"),
        ("AA** KK", "plo", "PLO range item \"AA** KK\": whitespace is allowed around ',' and ':' only"),
    ],
)
def test_text_errors_name_the_item(text, game, message):
    with pytest.raises(ValueError) as raised:
        corvu.Range(text, game)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    ("combos", "message"),
    [
        (["AhKhQh"], "combo AhKhQh has 3 cards; a Hold'em hand has 2"),
        ([("AhKh", 1.5)], "combo AhKh: weight 1.5 is not in (0, 1]"),
        ([("AhKh", 0.0)], "combo AhKh: weight 0.0 is not in (0, 1]"),
        (["AhKh", "KhAh"], "combo AhKh is given twice"),
    ],
)
def test_combo_errors(combos, message):
    with pytest.raises(ValueError) as raised:
        corvu.Range(combos)
    assert str(raised.value) == message


def test_wrong_kinds():
    with pytest.raises(TypeError):
        corvu.Range(5)
    with pytest.raises(TypeError):
        corvu.Range("AA", game=1)


@pytest.mark.parametrize(
    "r", [corvu.Range("QQ+,AKs:0.5"), corvu.Range("AA**", "plo"), corvu.Range("AA") - corvu.Range("AsAh")]
)
def test_pickling_and_repr(r):
    again = pickle.loads(pickle.dumps(r))
    assert again == r
    assert repr(again) == repr(r)


def test_reprs():
    assert repr(corvu.Range(" QQ+, AKs ")) == "Range('QQ+, AKs')"
    assert repr(corvu.Range("AA**", "plo")) == "Range('AA**', game='plo')"
    assert repr(corvu.Range("AA") | corvu.Range("KK")) == "<Range of 12 Hold'em combos>"


def test_grid_of_a_known_range():
    lines = corvu.Range("AA,AKs:0.5,KQo,AhKd").grid().splitlines()
    assert len(lines) == 13
    assert lines[0].startswith("AA  1.00 AKs 0.50 AQs    - AJs    -")
    assert lines[1].startswith("AKo 0.08 KK     - KQs    -")
    assert lines[2].startswith("AQo    - KQo 1.00 QQ     -")
    assert lines[12].endswith("32o    - 22     -")
    cells = [line[i : i + 8] for line in lines for i in range(0, len(line), 9)]
    assert len(cells) == 169
    assert sum(not cell.endswith("-") for cell in cells) == 4


def test_grid_is_for_holdem_and_html_shades_cells():
    with pytest.raises(ValueError, match="grid\\(\\) is for Hold'em ranges; this range is PLO"):
        corvu.Range("AA**", "plo").grid()
    page = corvu.Range("AA,AKs:0.5")._repr_html_()
    assert page.count("<td") == 169
    assert f"background:{weight_colour(1.0)}" in page
    assert f"background:{weight_colour(0.5)}" in page


def test_starting_hands_rank_the_classes():
    every = corvu.starting_hands()
    assert len(every) == len(set(every)) == 169
    assert every[:3] == ["AA", "KK", "QQ"]
    # A larger fraction extends a smaller one; the count is the fraction of 169, truncated.
    for top in (0.01, 0.05, 0.15, 0.5, 0.999):
        chosen = corvu.starting_hands(top)
        assert chosen == every[: int(top * 169)]
    # Their range is the engine's top-fraction range.
    top = corvu.Range(",".join(corvu.starting_hands(0.15)))
    engine = native.generate_top_percent_range(0.15, GameType.Holdem)
    assert top.weights() == {combo.mask: combo.weight for combo in engine.combos()}


@pytest.mark.parametrize(
    ("top", "game", "message"),
    [
        (0.2, "plo", "only Hold'em and short-deck starting hands are ranked"),
        (1.5, "holdem", "top_percent must be in (0.0, 1.0], got 1.500000"),
        (0.0, "holdem", "top_percent must be in (0.0, 1.0]"),
        (float("nan"), "holdem", "top_percent must be in (0.0, 1.0]"),
    ],
)
def test_starting_hands_errors(top, game, message):
    with pytest.raises(ValueError) as raised:
        corvu.starting_hands(top, game)
    assert message in str(raised.value)


def nearest_prefix(sizes, share):
    """Brute force: how many of the classes (sizes in rank order) come nearest to the share of all hands."""
    total, best, taken = sum(sizes), 0, 0
    for count, size in enumerate(sizes, start=1):
        taken += size
        if abs(taken - share * total) < abs(sum(sizes[:best]) - share * total):
            best = count
    return best


@pytest.mark.parametrize("share", [0.01, 0.05, 0.15, 0.5, 1.0])
def test_holdem_percentages_take_the_ranked_classes_nearest_the_share(share):
    names = native.rank_starting_hands(1.0)
    sizes = [native.Range.from_string(name).size() for name in names]
    taken = names[: nearest_prefix(sizes, share)]
    expected = corvu.Range(",".join(taken)) if taken else corvu.Range("")
    assert corvu.Range(f"{100 * share:g}%") == expected


def test_holdem_fifteen_percent():
    r = corvu.Range("15%")
    assert len(r) == 200
    assert r["A6s"] == 1.0
    assert r["A8o"] == 0.0
    assert r["66"] == 1.0
    assert corvu.Range("random") == corvu.Range("any") == corvu.Range("100%") == corvu.Range(native.Range.all())


def test_omaha_percentages_are_whole_suit_classes_nearest_the_share():
    previous = set()
    for share in (0.01, 0.05, 0.1, 0.3):
        hands = set(corvu.Range(f"{100 * share:g}%", "plo").weights())
        # Every renaming of the suits of a hand held is held (the share is made of whole classes).
        for hand in list(hands)[:200]:
            fields = [(hand >> (13 * s)) & 0x1FFF for s in range(4)]
            for order in itertools.permutations(range(4)):
                assert sum(fields[order[s]] << (13 * s) for s in range(4)) in hands
        assert abs(len(hands) - share * 270725) <= 12  # within half of the largest class (24 hands)
        assert previous <= hands
        previous = hands
    top = corvu.Range("1%", "plo")
    assert "AsAhKsKh" in top
    assert "AsKdQhJc" not in top
    assert "2s2h2d2c" not in corvu.Range("99.9%", "plo")
    assert len(corvu.Range("random", "plo")) == 270725


def test_percentages_and_random_mix_with_the_notation():
    mixed = corvu.Range("15%,A2s+")
    assert mixed == corvu.Range("15%") | corvu.Range("A2s+")
    assert mixed.text == "15%,A2s+"
    assert repr(mixed) == "Range('15%,A2s+')"
    assert pickle.loads(pickle.dumps(mixed)) == mixed
    r = corvu.Range("15%:0.5, AA, 72o:25%")
    assert (r["AsAh"], r["KsKh"], r["7s2h"], r["7s2s"]) == (1.0, 0.5, 0.25, 0.0)
    assert corvu.Range("AKs:50%,QQ:100%") == corvu.Range("AKs:0.5,QQ")
    assert corvu.Range("AA**:50%,1%", "plo")["AsAh3c2d"] == 0.5
    assert corvu.Range("random")["15%"] == 1.0
    assert corvu.Range("15%")["random"] == pytest.approx(200 / 1326)


@pytest.mark.parametrize(
    ("text", "game", "message"),
    [
        ("15x%", "holdem", "'15x%': a share of hands is a number followed by '%', as in 15%"),
        ("AA,150%", "holdem", "'150%': a share of hands must be above 0% and at most 100%"),
        ("AKs:50x%", "holdem", "'AKs:50x%': a weight in percent is a number followed by '%', as in AKs:50%"),
        ("AKs:0%", "holdem", "'AKs:0%': a weight must be above 0% and at most 100%"),
        ("15%,AKx:50%", "holdem", "'AKx:50%': non-pair starting hand must end with 's' or 'o'"),
        ("15x%", "plo", "PLO range item \"15x%\": a share of hands is a number followed by '%', as in 15%"),
        ("A\ud800", "holdem", "'A\\ud800': '\\ud800' is not a character of range text"),
    ],
)
def test_new_items_name_themselves_in_errors(text, game, message):
    with pytest.raises(ValueError) as raised:
        corvu.Range(text, game)
    assert str(raised.value) == message
