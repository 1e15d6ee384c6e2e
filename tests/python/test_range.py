import pytest

from _corvu.range import Combo, Range, generate_top_percent_range, rank_starting_hands, try_parse_range
from _corvu.simulation import GameType
from conftest import mask


def combos(r):
    return [(c.mask, c.weight) for c in r.combos()]


def test_combo_record():
    c = Combo()
    assert (c.mask, c.weight) == (0, 1.0)
    c.mask = 2**64 - 1
    c.weight = 0.25
    assert (c.mask, c.weight) == (2**64 - 1, 0.25)
    with pytest.raises(OverflowError, match=r"^Combo: mask must be in \[0, 18446744073709551615\]$"):
        c.mask = 2**64
    with pytest.raises(OverflowError, match=r"^Combo: mask must be in \[0, 18446744073709551615\]$"):
        c.mask = -1
    assert (Combo(mask=3, weight=0.5).mask, Combo(3).weight) == (3, 1.0)
    assert repr(Combo(mask("AcAd"), 0.5)) == "<Combo AcAd weight=0.5>"


def test_empty_range():
    r = Range()
    assert r.size() == 0
    assert r.empty()
    assert r.game == GameType.Holdem
    assert r.combos() == []
    assert r.total_weight() == 0.0
    assert repr(r) == "<Range Holdem, 0 combos>"


def test_range_from_combos():
    r = Range([Combo(3), Combo(5, 0.5)], GameType.Holdem)
    assert combos(r) == [(3, 1.0), (5, 0.5)]
    p = Range([Combo(15, 2.0)], game=GameType.Plo)
    assert p.game == GameType.Plo
    assert combos(p) == [(15, 2.0)]
    with pytest.raises(ValueError) as error:
        Range([Combo()], GameType.Holdem)
    assert str(error.value) == "Range: combo  has 0 cards, expected 2 for this GameType"
    with pytest.raises(ValueError) as error:
        Range([Combo(7)], GameType.Holdem)
    assert str(error.value) == "Range: combo 2c3c4c has 3 cards, expected 2 for this GameType"
    with pytest.raises(TypeError):
        Range([Combo(3)], 0)  # a game must be a GameType member
    with pytest.raises(TypeError):
        Range([3], GameType.Holdem)


def test_from_string_and_all():
    ak = Range.from_string("AK")
    assert ak.size() == 16
    assert ak.game == GameType.Holdem
    aces = Range.from_string(text="AA")
    assert [m for m, _ in combos(aces)] == [mask(t) for t in ["AcAd", "AcAh", "AdAh", "AcAs", "AdAs", "AhAs"]]
    plo = Range.from_string("AA**", GameType.Plo)
    assert plo.size() == 6961
    assert plo.game == GameType.Plo
    assert Range.from_string("AA", game=GameType.Holdem).size() == 6
    assert Range.all().size() == 1326
    assert Range.all().game == GameType.Holdem
    everything = Range.all(GameType.Plo)
    assert everything.size() == 270725
    assert everything.game == GameType.Plo
    first = everything.combos()
    assert len(first) == 270725
    assert (first[0].mask, first[-1].mask) == (15, mask("JsQsKsAs"))
    assert everything.combos()[1].mask == 23  # from the cache, as fresh Combo objects
    first[0].weight = 0.0
    assert everything.combos()[0].weight == 1.0


@pytest.mark.parametrize(
    ("text", "game", "message"),
    [
        ("AA:2", GameType.Holdem, "range weight must be in (0.0, 1.0]"),
        ("AK,AK", GameType.Holdem, "range contains duplicate combo"),
        (
            "AA",
            GameType.Plo,
            'PLO range item "AA": "AA" has 2 rank symbol(s); a rank pattern is exactly 4 symbols; '
            'pad the unknown cards with \'*\' (e.g. "AA" -> "AA**")',
        ),
        ("AA**\u00e9", GameType.Plo, "PLO range item \"AA**\\xC3\\xA9\": unexpected character '\\xC3'; a PLO item"),
    ],
)
def test_notation_errors_are_value_errors(text, game, message):
    with pytest.raises(ValueError) as error:
        Range.from_string(text, game)
    assert str(error.value).startswith(message)


def test_dead_cards():
    r = Range.all()
    assert r.total_weight() == r.total_weight(0) == 1326.0
    live = r.valid_combos(1)
    assert len(live) == 1275
    assert live[0].mask == mask("3c4c")
    assert r.total_weight(dead_mask=1) == 1275.0
    assert r.valid_combos(dead_mask=2**64 - 1) == []
    with pytest.raises(TypeError):
        r.valid_combos()


def test_set_operations_and_operators():
    half = Range.from_string("AA:0.5")
    full = Range.from_string("AA")
    union = half | full
    assert combos(union) == [(m, 1.0) for m, _ in combos(full)]
    assert combos(half.union(other=full)) == combos(union)
    assert combos(full - Range.from_string("AA:0.25")) == [(m, 0.75) for m, _ in combos(full)]
    assert combos(full.difference(full)) == []
    assert combos(half & Range.from_string("AA,KK")) == combos(half)
    assert combos(half.intersection(full)) == combos(half)
    # Results are ascending by mask whatever the operands' order.
    mixed = Range.from_string("KK, QQ") | Range()
    assert [m for m, _ in combos(mixed)] == sorted(m for m, _ in combos(Range.from_string("KK,QQ")))
    assert half.size() == 6  # operands untouched


@pytest.mark.parametrize(
    ("operation", "name"),
    [
        (lambda a, b: a | b, "range_union"),
        (lambda a, b: a.union(b), "range_union"),
        (lambda a, b: a & b, "range_intersection"),
        (lambda a, b: a.intersection(b), "range_intersection"),
        (lambda a, b: a - b, "range_difference"),
        (lambda a, b: a.difference(b), "range_difference"),
    ],
)
def test_set_operations_need_one_game(operation, name):
    with pytest.raises(ValueError) as error:
        operation(Range.from_string("AA"), Range.from_string("AA**", GameType.Plo))
    assert (
        str(error.value) == f"{name}: left range is Hold'em but right range is PLO; both ranges must be the same game"
    )
    with pytest.raises(ValueError) as error:
        operation(Range.from_string("AA**", GameType.Plo), Range())
    assert (
        str(error.value) == f"{name}: left range is PLO but right range is Hold'em; both ranges must be the same game"
    )


def test_repeated_masks_fail_in_set_operations():
    twice = Range([Combo(3), Combo(3, 0.5)], GameType.Holdem)
    with pytest.raises(ValueError) as error:
        twice | Range()
    assert str(error.value) == "range_union: duplicate combo 2c3c in operand"


@pytest.mark.parametrize("other", [1, None, "AA", [Combo(3)]])
def test_operators_with_other_types(other):
    r = Range.from_string("AA")
    for apply in (lambda: r | other, lambda: r & other, lambda: r - other):
        with pytest.raises(TypeError, match="unsupported operand"):
            apply()
    with pytest.raises(TypeError):
        r.union(other)


def test_try_parse_range():
    r = try_parse_range("AK:0.5")
    assert r is not None
    assert r.size() == 16
    assert {w for _, w in combos(r)} == {0.5}
    assert try_parse_range("AK:5") is None
    assert try_parse_range("AK,AK") is None
    aces = try_parse_range(text="AA**")  # always the Hold'em reading
    assert aces is not None
    assert aces.size() == 6
    assert aces.game == GameType.Holdem
    empty = try_parse_range("")
    assert empty is not None
    assert empty.empty()


def test_rank_starting_hands():
    assert rank_starting_hands(0.05) == ["AA", "KK", "QQ", "JJ", "TT", "99", "88", "AKs"]
    assert rank_starting_hands(0.004) == []
    assert rank_starting_hands(top_percent=0.01, game=GameType.Holdem) == ["AA"]
    everything = rank_starting_hands(1.0)
    assert len(everything) == len(set(everything)) == 169
    assert everything[-1] == "32o"
    with pytest.raises(ValueError) as error:
        rank_starting_hands(0.5, GameType.Plo)
    assert str(error.value).startswith("rank_starting_hands: only Hold'em starting hands are ranked in corvu 0.1")
    with pytest.raises(ValueError) as error:
        rank_starting_hands(1.5)
    assert str(error.value) == "rank_starting_hands: top_percent must be in (0.0, 1.0], got 1.500000"
    with pytest.raises(ValueError) as error:
        rank_starting_hands(float("nan"))
    assert str(error.value).endswith("got nan")


def test_generate_top_percent_range():
    top = generate_top_percent_range(0.05)
    assert top.size() == 46
    assert top.game == GameType.Holdem
    masks = [m for m, w in combos(top)]
    assert masks == sorted(masks)
    assert {w for _, w in combos(top)} == {1.0}
    assert generate_top_percent_range(top_percent=0.1).size() == 104
    assert generate_top_percent_range(1.0).size() == 1326
    assert generate_top_percent_range(0.005).empty()
    with pytest.raises(ValueError) as error:
        generate_top_percent_range(2.0, GameType.Plo)
    assert str(error.value).startswith("generate_top_percent_range: only Hold'em starting hands are ranked")
    with pytest.raises(ValueError) as error:
        generate_top_percent_range(0.0)
    assert str(error.value) == "generate_top_percent_range: top_percent must be in (0.0, 1.0], got 0.000000"
