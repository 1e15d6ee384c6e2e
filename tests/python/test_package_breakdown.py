"""Breakdowns and outs against counting and enumeration: every row's combos and fraction by classifying the combos
one by one, every row's equity by the range engine run on that row's combos alone, every next card's equity by the
equity of the hand on the board with that card added."""

import json
import math
import pickle

import pytest

import corvu
from corvu._game import FULL_DECK, SHORT_DECK

RANGE = "22+,A2s+,K9s+,QTs+,JTs,T9s,98s,ATo+,KJo+:0.5"
VILLAIN = "JJ-66,AQs+,KQs:0.5,AJo+"


def counted_rows(range_text, board, game="holdem", dead=""):
    """Weights by class and by flag, the live combos counted one by one with classify."""
    off = corvu.mask(board) | corvu.mask(dead)
    made, draws, total = {}, {}, 0.0
    for hand, weight in corvu.Range(range_text, game).weights().items():
        if hand & off:
            continue
        found = corvu.classify(hand, board, game=game)
        total += weight
        made.setdefault(found.made, {})[hand] = weight
        for flag in found.draws + (("nuts",) if found.nuts else ()):
            draws.setdefault(flag, {})[hand] = weight
    return made, draws, total


def class_order(game):
    """The classes strongest first in the game's order: short deck puts a flush above a full house, and where trips
    beat a straight ("shortdeck") the three-of-a-kind classes above a straight."""
    names = list(corvu.MADE_CLASSES)
    if game.startswith("shortdeck"):
        names[2:4] = ["flush", "full house"]
    if game == "shortdeck":
        names.remove("straight")
        names.insert(names.index("trips") + 1, "straight")
    return names


@pytest.mark.parametrize(
    ("range_text", "board", "game", "dead"),
    [
        (RANGE, "Ks 7d 2c", "holdem", ""),
        (RANGE, "Ts 9s 8d 2s", "holdem", "As"),
        (RANGE, "Qh Qs 5c 5d 5h", "holdem", ""),
        ("AA**,KKQQ,JT98ds,T987,6543", "Ts 9h 2d", "plo", ""),
        ("random", "Ts 9s 6d", "shortdeck", ""),
        ("random", "Ah 9h 7d 6c", "shortdeck-straight", "8s"),
        ("AAKK*,QQJJ*", "Ts 9h 2d", "plo5", ""),
    ],
)
def test_rows_match_counting(range_text, board, game, dead):
    result = corvu.breakdown(range_text, board, game=game, dead=dead or None)
    made, draws, total = counted_rows(range_text, board, game, dead)
    assert result.combos == pytest.approx(total)
    assert [row.name for row in result.made] == [name for name in class_order(game) if name in made]
    for rows, counted in ((result.made, made), (result.draws, draws)):
        assert {row.name for row in rows} == set(counted)
        for row in rows:
            weights = counted[row.name]
            assert row.combos == pytest.approx(sum(weights.values()))
            assert row.fraction == pytest.approx(sum(weights.values()) / total)
            assert {corvu.mask(hand) for hand in row.hands} == set(weights)
            assert row.equity is None
            assert row.std_error is None
    assert sum(row.fraction for row in result.made) == pytest.approx(1.0)


@pytest.mark.parametrize(
    ("range_text", "villain_text", "board", "game"),
    [
        (RANGE, VILLAIN, "Kh 9h 4c", "holdem"),
        ("AAKKds,JT98ds", "QQJJ,KQJT", "Kh 9h 4c 2s", "plo"),
        ("66+,A6s+,KTo+", "TT+,AJs+", "Ks 8d 7c", "shortdeck"),
    ],
)
def test_equity_rows_match_the_engine_on_each_rows_combos(range_text, villain_text, board, game):
    result = corvu.breakdown(range_text, board, game=game, villain=villain_text)
    assert result.exact
    assert result.std_error == 0.0
    weights = corvu.Range(range_text, game).weights()
    for row in (*result.made, *result.draws):
        # The combos of a row as a range of their own: the engine's aggregate weights each combo by its weight
        # times the villain weight it meets, which is how the row weighs them.
        alone = corvu.Range([(hand, weights[corvu.mask(hand)]) for hand in row.hands], game)
        engine = corvu.range_equity(alone, villain_text, board, game=game).hero_equity
        assert row.equity == pytest.approx(engine, abs=1e-12), row.name
        assert row.std_error == 0.0
    # The made rows recombine into the range's equity, each weighted by its combos' aggregate weights.
    villain = {v: w for v, w in corvu.Range(villain_text, game).weights().items() if not v & corvu.mask(board)}
    aggregate = total = 0.0
    for row in result.made:
        met = sum(
            weights[corvu.mask(h)] * sum(w for v, w in villain.items() if not v & corvu.mask(h)) for h in row.hands
        )
        aggregate += met * row.equity
        total += met
    assert aggregate / total == pytest.approx(result.equity, abs=1e-12)
    assert result.equity == corvu.range_equity(range_text, villain_text, board, game=game).hero_equity


def test_by_class_is_the_breakdown_of_the_result():
    result = corvu.range_equity(RANGE, VILLAIN, "Kh 9h 4c", dead="2c")
    assert result.by_class() == corvu.breakdown(RANGE, "Kh 9h 4c", dead="2c", villain=VILLAIN)
    with pytest.raises(ValueError, match="by_class\\(\\) needs a board of 3 to 5 cards"):
        corvu.range_equity("AA", "KK").by_class()
    # Per-combo equities on sampled boards carry no standard error; neither do the rows built from them.
    sampled = corvu.range_equity(RANGE, VILLAIN, "Kh 9h 4c", iterations=50, seed=4).by_class()
    assert not sampled.exact
    assert sampled.std_error is None
    assert all(row.std_error is None and row.equity is not None for row in sampled.made)


def test_class_equities_weigh_combos_by_the_villain_weight_they_meet():
    # The villain's few combos block some hero combos and not others, so the weights met differ.
    result = corvu.range_equity("AKs,AKo,QQ", "AhAd,KhKd:0.5,AsKh", "7c 5d 2s")
    classes = result.class_equities()
    for name in classes:
        alone = corvu.Range([(text, weight) for text, _, weight in result.hero if corvu.Range(name)[text] > 0])
        assert classes[name] == pytest.approx(corvu.range_equity(alone, result.villain_label, "7c 5d 2s").hero_equity)
    villain_classes = result.class_equities("villain")
    assert set(villain_classes) == {"AA", "KK", "AKo"}


def test_sampled_rows_carry_standard_errors():
    board = "Kh 9h 4c"
    exact = corvu.breakdown(RANGE, board, villain=VILLAIN)
    sampled = corvu.breakdown(RANGE, board, villain=VILLAIN, iterations=40_000, seed=3)
    assert not sampled.exact
    assert sampled.trials == 40_000
    for row in (*sampled.made, *sampled.draws):
        assert 0 < row.std_error < 0.05
        assert abs(row.equity - exact[row.name].equity) < 5 * row.std_error + 1e-9, row.name
    assert abs(sampled.equity - exact.equity) < 5 * sampled.std_error
    again = corvu.breakdown(RANGE, board, villain=VILLAIN, iterations=40_000, seed=3)
    assert again == sampled


def test_sampled_rows_report_progress_as_one_run_and_stop_when_it_raises():
    # Omaha rows sample deals (Hold'em rows with as many samples as boards would
    # be enumerated, too quickly to report).
    seen = []
    result = corvu.breakdown(
        "AA**",
        "Kh 9h 4c",
        villain="KK**",
        game="plo",
        iterations=1_000_000,
        seed=3,
        progress=lambda d, t: seen.append((d, t)),
    )
    runs = 1 + len(result.made) + len(result.draws)  # each row, then the whole range
    assert seen
    assert {total for _done, total in seen} == {runs * 1_000_000}
    assert [done for done, _total in seen] == sorted(done for done, _total in seen)
    assert all(0 <= done <= total for done, total in seen)

    class Stop(Exception):
        pass

    def stop(done, total):
        raise Stop

    with pytest.raises(Stop):
        corvu.breakdown("AA**", "Kh 9h 4c", villain="KK**", game="plo", iterations=2_000_000_000, progress=stop)


def test_a_breakdown_is_a_value():
    result = corvu.breakdown(RANGE, "Kh 9h 4c", villain=VILLAIN)
    assert pickle.loads(pickle.dumps(result)) == result
    document = json.loads(json.dumps(result.to_dict()))
    assert document["equity"] == result.equity
    assert document["villain"] == VILLAIN
    assert [row["name"] for row in document["made"]] == [row.name for row in result.made]
    assert document["draws"][0]["hands"] == list(result.draws[0].hands)
    lines = repr(result).splitlines()
    assert lines[0].split() == ["class", "combos", "range", "equity"]
    assert lines[1].startswith("set ")
    assert "draw" in lines
    assert lines[-1].endswith("exact: 1,176 boards")
    page = result._repr_html_()
    assert page.count("<tr>") == 2 + len(result.made) + len(result.draws)
    assert "<th>equity</th>" in page
    assert result["quads"] == corvu.ClassRow("quads", 0.0, 0.0, ())
    with pytest.raises(KeyError, match="'top pear' is not a hand class or a draw flag"):
        result["top pear"]
    sampled = repr(corvu.breakdown("AA,KK", "Kh 9h 4c", villain="QQ", iterations=1000, seed=1)).splitlines()
    assert sampled[0].split()[-2:] == ["std", "err"]
    assert "sampled: 1,000 deals per row" in sampled[-1]


@pytest.mark.parametrize(
    ("call", "error", "message"),
    [
        (lambda: corvu.breakdown("AA", "Ks 7d"), ValueError, "the board has 2 cards; give 3, 4 or 5"),
        (lambda: corvu.breakdown("AsAh", "As 7d 2c"), ValueError, "the range has no hand left beside the board"),
        (lambda: corvu.breakdown("AA", "Ks 7d 2c", dead="Ks"), ValueError, "the board and the dead cards share Ks"),
        (lambda: corvu.breakdown("AA", "Ks 7d 2c", game="plo"), ValueError, 'the range: PLO range item "AA"'),
        (lambda: corvu.breakdown("AA", "Ks 7d 2c", villain="ZZ"), ValueError, "player 2: 'ZZ'"),
        (lambda: corvu.breakdown(7, "Ks 7d 2c"), TypeError, "the range: give cards as text, Card objects or a mask"),
    ],
)
def test_breakdown_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_outs_against_a_hand_match_enumeration():
    hero, villain, board = "AhKh", "QsQd", "Ts 9h 2d"
    result = corvu.outs(hero, villain, board)
    cards = [
        str(card) for card in corvu.cards((1 << 52) - 1) if not corvu.mask(card) & corvu.mask(hero + villain + board)
    ]
    assert sorted(row.card for row in result.rows) == sorted(cards)
    assert result.equity == pytest.approx(corvu.equity(hero, villain, board=board).equity[0], abs=1e-12)
    now = corvu.evaluate(hero, board), corvu.evaluate(villain, board)
    outs, splits = [], []
    for row in result.rows:
        turned = f"{board} {row.card}"
        assert row.equity == pytest.approx(corvu.equity(hero, villain, board=turned).equity[0], abs=1e-12)
        assert (row.made, row.draws) == (corvu.classify(hero, turned).made, corvu.classify(hero, turned).draws)
        then = corvu.evaluate(hero, turned), corvu.evaluate(villain, turned)
        if then[0] > then[1] and not now[0] > now[1]:
            outs.append(row.card)
        if then[0] == then[1] and now[0] < now[1]:
            splits.append(row.card)
    assert result.outs == tuple(outs)
    assert result.split_outs == tuple(splits)
    assert [row.equity for row in result.rows] == sorted((row.equity for row in result.rows), reverse=True)


def test_split_outs_on_the_turn():
    # Behind a pair of fours, the hero ties when the river puts a straight on the board.
    result = corvu.outs("2c3c", "4d4h", "Qs Jh Ts 9d")
    assert result.outs == ()
    assert set(result.split_outs) == {"Ks", "Kh", "Kd", "Kc", "8s", "8h", "8d", "8c"}
    assert all(row.equity == 0.5 for row in result.rows if row.card in result.split_outs)


def test_outs_against_a_range_match_the_engine():
    hero, board = "9h8h", "Th 7c 2c"
    result = corvu.outs(hero, VILLAIN, board, dead="As")
    assert result.equity == pytest.approx(corvu.range_equity(hero, VILLAIN, board, dead="As").hero_equity, abs=1e-12)
    for row in result.rows[::5]:
        engine = corvu.range_equity(hero, VILLAIN, f"{board} {row.card}", dead="As").hero_equity
        assert row.equity == pytest.approx(engine, abs=1e-12), row.card
    assert "As" not in {row.card for row in result.rows}
    assert result.outs == tuple(row.card for row in result.rows if row.equity >= 0.5)
    assert result.split_outs == ()
    ahead = corvu.outs("KsKd", VILLAIN, board)
    assert ahead.equity >= 0.5
    assert ahead.outs == ()


def test_omaha_outs():
    hero, villain, board = "AsKsQh2d", "JcTc9d8d", "Ts 7c 3h 2s"
    result = corvu.outs(hero, villain, board, game="plo")
    for row in result.rows[::4]:
        turned = f"{board} {row.card}"
        assert row.equity == corvu.equity(hero, villain, board=turned, game="plo").equity[0]
    best = result.rows[0]
    assert best.made == corvu.classify(hero, f"{board} {best.card}", game="plo").made


@pytest.mark.parametrize(
    ("hero", "villain", "board", "game"),
    [
        ("Ah9h", "KsKd", "8h 7c 6d", "shortdeck"),  # A-6-7-8-9, the lowest straight, made
        ("9s8s", "AcAd", "7s 6s Td", "shortdeck"),
        ("9s8s", "AcAd", "7s 6s Td", "shortdeck-straight"),
        ("JsJc", "AhKh", "Jh Th 6c 9d", "shortdeck"),
        ("AsKsQhJd9c", "8h8d7c6c5s", "Ts 9s 2d", "plo5"),
        ("AsKsQhJd9c6d", "8h8d7c6c5s4h", "Ts 9s 2d 3c", "plo6"),
        ("As2sKhQd", "3c4cJdJh", "5s 8h Kd", "plo8"),
        ("As2sKhQd9c", "3c4cJdJhTs", "5s 8h Kd 7c", "bigo"),
    ],
)
def test_outs_in_every_game_match_player_equity(hero, villain, board, game):
    result = corvu.outs(hero, villain, board, game=game)
    deck = SHORT_DECK if game.startswith("shortdeck") else FULL_DECK
    unseen = deck & ~corvu.mask(hero + villain + board)
    assert sorted(row.card for row in result.rows) == sorted(str(card) for card in corvu.cards(unseen))
    assert result.equity == pytest.approx(corvu.equity(hero, villain, board=board, game=game).equity[0], abs=1e-12)

    def high(hand, cards):
        found = corvu.evaluate(hand, cards, game=game)
        return found.high.strength if isinstance(found, corvu.HiLoHand) else found.strength

    now = high(hero, board), high(villain, board)
    outs, splits = [], []
    for row in result.rows:
        turned = f"{board} {row.card}"
        assert row.equity == pytest.approx(corvu.equity(hero, villain, board=turned, game=game).equity[0], abs=1e-12)
        found = corvu.classify(hero, turned, game=game)
        assert (row.made, row.draws) == (found.made, found.draws)
        then = high(hero, turned), high(villain, turned)
        if then[0] > then[1] and not now[0] > now[1]:
            outs.append(row.card)
        if then[0] == then[1] and now[0] < now[1]:
            splits.append(row.card)
    assert result.outs == tuple(outs)
    assert result.split_outs == tuple(splits)


def test_outs_is_a_value_and_refuses_bad_input():
    result = corvu.outs("AhKh", "QsQd", "Ts 9h 2d")
    assert pickle.loads(pickle.dumps(result)) == result
    document = json.loads(json.dumps(result.to_dict()))
    assert document["outs"] == list(result.outs)
    assert len(document["rows"]) == 45
    lines = repr(result).splitlines()
    assert lines[0].split() == ["card", "equity", "class"]
    assert lines[1].startswith("As    95.45%  top pair")
    assert lines[-1] == "outs (6): As Ad Ac Ks Kd Kc"
    assert result._repr_html_().count("<tr>") == 46
    for call, message in (
        (lambda: corvu.outs("AhKh", "QsQd", "Ts 9h 2d 3c 4c"), "the board has 5 cards; give 3 or 4"),
        (lambda: corvu.outs("AhKhQh", "QsQd", "Ts 9h 2d"), "the hero has 3 cards; a Hold'em hand has 2"),
        (lambda: corvu.outs("AhKh", "AhQd", "Ts 9h 2d"), "the hero and the villain share Ah"),
        (lambda: corvu.outs("AhKh", "QQ", "Ts 9h 2d", dead="Ts"), "the board and the dead cards share Ts"),
        (lambda: corvu.outs("AhKh", "AA", "Ts 9h 2d", dead="As Ad Ac"), "no villain hand is left"),
    ):
        with pytest.raises(ValueError, match=message):
            call()
    assert not math.isnan(result.equity)
