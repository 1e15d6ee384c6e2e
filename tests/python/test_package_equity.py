"""corvu.equity and corvu.range_equity against the engine calls they wrap."""

import json
import pickle

import numpy
import pytest

import corvu
from _corvu import simulation
from _corvu.range import Range as NativeRange
from _corvu.simulation import GameType, RangeEquityMode, SimulationOptions
from _corvu.utils import cards_to_mask
from conftest import cards
from corvu import _plan
from corvu._cards import combo_text

FLOP = "Ts 9s 2d"


def seeded(iterations, seed):
    return SimulationOptions.mc_seeded(iterations, seed)


@pytest.mark.parametrize(
    ("hands", "board", "game", "options", "kwargs"),
    [
        (["AhKh", "QsQd"], "", "holdem", SimulationOptions(), {}),
        (["AsAd", "KhKd", "QcQs"], "2c 7d 9h", "holdem", SimulationOptions(), {}),
        (["AsKsQh2d", "JcTc9d8d"], "2c 7d 9h 3s", "plo", SimulationOptions(), {}),
        (["AhKh", "QsQd", "7c8c"], "", "holdem", seeded(50_000, 7), {"iterations": 50_000, "seed": 7}),
    ],
)
def test_hands_match_calculate_equity(hands, board, game, options, kwargs):
    result = corvu.equity(*hands, board=board, game=game, **kwargs)
    kind = GameType.Plo if game == "plo" else GameType.Holdem
    engine = simulation.calculate_equity([corvu.mask(h) for h in hands], corvu.mask(board), options, kind)
    assert result.equity == [p.equity for p in engine.players]
    assert result.win == [p.winrate for p in engine.players]
    assert result.tie == [p.equity - p.winrate for p in engine.players]
    assert result.std_error == [p.std_error for p in engine.players]
    assert (result.trials, result.exact, result.players) == (engine.trials, engine.exact, hands)
    assert result.split_pots == engine.chop_rate
    if len(hands) == 2 and result.exact:  # every split of two players gives each half the pot
        assert result.split_pots == pytest.approx(2 * result.tie[0])


def test_two_ranges_match_calculate_range_equity():
    hero, villain = "QQ+,AKs", "JJ-88,AQs+"
    exact = corvu.equity(hero, villain, board=FLOP)
    engine = simulation.calculate_range_equity(
        NativeRange.from_string(hero),
        NativeRange.from_string(villain),
        corvu.mask(FLOP),
        SimulationOptions(),
        RangeEquityMode.AggregateOnly,
    )
    assert exact.equity == [engine.hero_aggregate_equity, engine.villain_aggregate_equity]
    assert (exact.trials, exact.exact) == (1176, True)
    assert exact.win is not None
    assert exact.tie is not None
    sampled = corvu.equity(hero, corvu.Range(villain), iterations=20_000, seed=3)
    engine = simulation.calculate_range_equity(
        NativeRange.from_string(hero),
        NativeRange.from_string(villain),
        0,
        seeded(20_000, 3),
        RangeEquityMode.AggregateOnly,
    )
    assert sampled.equity[0] == engine.hero_aggregate_equity
    assert sampled.std_error[0] == engine.aggregate_std_error
    assert not sampled.exact
    assert sampled.trials == 20_000
    assert sampled.players == [hero, villain]
    assert corvu.equity("AhKh", corvu.Range("QQ") | corvu.Range("KK"), board=FLOP).players == ["AhKh", "12 combos"]


def test_hand_against_a_range_is_the_weighted_mean_over_its_combos():
    hand, villain = "AhKh", corvu.Range("QQ+,AKs:0.5,JsTs")
    result = corvu.equity(hand, villain, board=FLOP)
    board = corvu.mask(FLOP)
    total = weights = 0.0
    for combo, weight in villain.weights().items():
        if combo & (board | corvu.mask(hand)):
            continue
        players = simulation.calculate_equity([corvu.mask(hand), combo], board, SimulationOptions()).players
        total += weight * players[0].equity
        weights += weight
    assert result.equity[0] == pytest.approx(total / weights, abs=1e-12)
    assert result.exact


@pytest.mark.parametrize(
    ("hand", "villain", "board"),
    [("AhKh", "QQ+,AKs:0.5,JsTs", FLOP), ("AhKh", "QQ+,AKs", ""), ("AhKd", "AK,22:0.25", "Ac 7d 2h 9s")],
)
def test_hand_against_a_range_wins_and_splits_pair_by_pair(hand, villain, board):
    """Win and tie of both players are the weighted means of the player-equity engine's over the villain's combos."""
    result = corvu.equity(hand, villain, board=board)
    board_mask = corvu.mask(board)
    totals = [0.0] * 4  # hero wins, villain wins, split share, weight
    for combo, weight in corvu.Range(villain).weights().items():
        if combo & (board_mask | corvu.mask(hand)):
            continue
        pair = simulation.calculate_equity([corvu.mask(hand), combo], board_mask, SimulationOptions())
        for i, value in enumerate((pair.players[0].winrate, pair.players[1].winrate, pair.chop_rate / 2, 1.0)):
            totals[i] += weight * value
    hero_win, villain_win, split, weight = totals
    assert result.win == pytest.approx([hero_win / weight, villain_win / weight], abs=1e-12)
    assert result.tie == pytest.approx([split / weight] * 2, abs=1e-12)
    for equity, win, tie in zip(result.equity, result.win, result.tie, strict=False):
        assert equity == pytest.approx(win + tie, abs=1e-12)


def test_sampled_range_questions_count_wins_and_splits():
    result = corvu.equity("AA**", "KK**", game="plo", iterations=50_000, seed=4)
    assert not result.exact
    assert result.tie[0] == result.tie[1] > 0
    assert sum(result.win) + 2 * result.tie[0] == pytest.approx(1, abs=1e-12)
    assert result.equity[0] == pytest.approx(result.win[0] + result.tie[0], abs=1e-12)
    assert json.loads(json.dumps(result.to_dict()))["win"] == result.win


@pytest.mark.parametrize(
    ("players", "board", "dead", "iterations", "game"),
    [
        (["AhKh", "QsQd"], "", "", 0, GameType.Holdem),
        (["AhKh", "QsQd"], "", "2c", 0, GameType.Holdem),
        (["AhKh", "QsQd", "7c6c"], FLOP, "", 500, GameType.Holdem),
        (["AhKh", "QQ+,AKs"], FLOP, "", 0, GameType.Holdem),
        (["AhKh", "QQ+,AKs"], "", "", 0, GameType.Holdem),
        (["AA**", "KK**"], "", "", 20_000, GameType.Plo),
        (["AhKh", "QQ+", "JJ-99"], FLOP, "", 0, GameType.Holdem),
        (["AhKh", "QQ+", "JJ-99"], FLOP, "", 5_000, GameType.Holdem),
        (["AhKh", "QsQd"], "", "", 0, GameType.ShortDeck),
        (["AhKh", "QsQd"], "", "6c", 0, GameType.ShortDeck),
        (["AhKh", "66+,A6s+"], "", "", 0, GameType.ShortDeckStraight),
    ],
)
def test_the_engines_plan_what_they_run(players, board, dead, iterations, game):
    result = corvu.equity(*players, board=board, dead=dead, game=game, iterations=iterations, seed=1)
    ranges = [corvu.Range(player, game) for player in players]
    if all(len(found) == 1 for found in ranges):
        engine, ranges = _plan.PLAYERS, []
    else:
        engine = _plan.RANGE_AGGREGATE if len(players) == 2 else _plan.MULTIWAY
    plan = _plan.plan(
        engine,
        game,
        corvu.mask(board),
        corvu.mask(dead),
        players=len(players),
        ranges=[_plan.combos(found) for found in ranges],
        iterations=iterations,
    )
    assert plan["exact"] == result.exact
    if engine != _plan.MULTIWAY or not result.exact:  # exact multiway counts showdowns, not boards
        assert plan["boards"] == result.trials
    with_table = game in (GameType.Holdem, GameType.ShortDeck, GameType.ShortDeckStraight)
    assert plan["preflop_table"] == (with_table and len(players) == 2 and not board and not dead)


def test_default_rule_samples_only_costly_range_questions():
    cheap = corvu.equity("AhKh", "QQ+", board=FLOP)
    assert cheap.exact
    assert cheap.trials == 1176
    # Hold'em ranges on an empty board come from the table of every preflop pair, however wide.
    preflop = corvu.equity("AhKh", "22+,AKs")
    assert preflop.exact
    assert preflop.equity[0] == pytest.approx(0.4577, abs=1e-4)
    costly = corvu.equity("AhAdKsKc", "QQ**", game="plo", seed=1)
    assert not costly.exact
    assert costly.trials == _plan.SAMPLES
    refused = r"^this request would allocate ~\d+ MB of evaluation cache \(limit 512 MB\): sample fewer boards"
    with pytest.raises(ValueError, match=refused):
        corvu.equity("AA**", "KK**", game="plo", iterations=0)
    assert corvu.equity("AhKh", "22+", iterations=0, board="Ks 7d 2c 3c").exact


def test_dead_cards_reach_every_engine():
    dead, board = "Kd Qh Qc", corvu.mask(FLOP)
    hands = corvu.equity("AhKh", "QsQd", board=FLOP, dead=dead)
    direct = simulation.calculate_equity(
        [corvu.mask("AhKh"), corvu.mask("QsQd")], board, SimulationOptions(), dead_mask=corvu.mask(dead)
    )
    assert hands.equity == [p.equity for p in direct.players]
    assert hands.trials == 861
    heads_up = corvu.equity("AhKh", "QQ", board=FLOP, dead=dead)
    assert heads_up.equity[0] == pytest.approx(hands.equity[0], abs=1e-12)  # QsQd is the one QQ combo left
    multiway = corvu.equity("AhKh", "QQ", "8s7s", board=FLOP, dead=dead)
    alone = corvu.equity("AhKh", "QsQd", "8s7s", board=FLOP, dead=dead)
    assert multiway.equity == pytest.approx(alone.equity, abs=1e-12)
    assert multiway.win == pytest.approx(alone.win)


def test_three_players_with_ranges_use_the_multiway_engine():
    players = ("AhKh", "QQ+", "JJ-99")
    result = corvu.equity(*players, board=FLOP)
    ranges = [NativeRange.from_string(text, GameType.Holdem) for text in players]
    direct = simulation.calculate_multiway_range_equity(ranges, corvu.mask(FLOP), SimulationOptions())
    assert result.exact
    assert result.equity == [p.equity for p in direct.players]
    assert result.win == [p.winrate for p in direct.players]
    assert sum(result.equity) == pytest.approx(1)
    assert result.split_pots == direct.chop_rate
    assert result.to_dict()["split_pots"] == direct.chop_rate
    costly = corvu.equity("AhKh", "22+", "A2s+", seed=1, threads=1)
    assert not costly.exact
    assert costly.trials == _plan.SAMPLES


def test_target_std_error_and_progress():
    reports = []
    result = corvu.equity(
        "AhKh",
        "QQ+",
        "JJ-99",
        iterations=10**7,
        seed=1,
        target_std_error=0.002,
        progress=lambda done, total: reports.append((done, total)),
    )
    assert result.trials < 10**7
    assert result.trials % 65536 == 0
    assert max(result.std_error) <= 0.002
    assert all(total == 10**7 and done <= result.trials for done, total in reports)


def test_progress_true_draws_a_bar_on_stderr(capsys):
    corvu.equity("AhKh", "22+", "A2s+", seed=1, progress=True)
    assert "equity" in capsys.readouterr().err


@pytest.mark.parametrize(
    ("players", "kwargs", "error", "message"),
    [
        (("AhKh", "QsQd"), {"board": "Ah 7d 2c"}, ValueError, "player 1 and the board share Ah"),
        (("AhKh", "QsQd"), {"board": "2h 7d Qd"}, ValueError, "player 2 and the board share Qd"),
        (("AhKh", "AhQd"), {}, ValueError, "player 1 and player 2 share Ah"),
        (("AhKh", "QsQd"), {"board": "2c 7d"}, ValueError, "the board has 2 cards; give 0, 3, 4 or 5"),
        (("AhKh",), {}, ValueError, "equity needs at least two players, got 1"),
        (("AhKhQh", "QsQd"), {}, ValueError, "player 1 has 3 cards; a Hold'em hand has 2"),
        (("AhKh", "QQ+ KK"), {}, ValueError, "player 2: 'QQ+ KK': unexpected characters"),
        (
            ("AhKh", corvu.Range("AA**", "plo")),
            {},
            ValueError,
            "player 2 has a PLO range in a Hold'em question; pass game='plo'",
        ),
        (("AhKh", "QsQdJd2c"), {"game": "plo"}, ValueError, "player 1 has 2 cards; a PLO hand has 4"),
        (("AhKh", "22"), {"board": "2c 2d 2h"}, ValueError, "player 2's range has no hand left beside the board"),
        (("AhAd", "AhAc,AdAc"), {}, ValueError, "players 1 and 2 share a card in every pair of their hands"),
        (("AhKh", "QsQd"), {"iterations": -1}, ValueError, "iterations must be from 0 to 2147483647, got -1"),
        (("AhKh", "QsQd"), {"seed": -1}, ValueError, "seed must be from 0 to 2**64 - 1, got -1"),
        (("AhKh", "QsQd"), {"iterations": 1.5}, TypeError, "iterations must be an int, not float"),
        (("AhKh", "QsQd"), {"dead": "Ah"}, ValueError, "player 1 and the dead cards share Ah"),
        (("AhKh", "QsQd"), {"board": FLOP, "dead": "9s"}, ValueError, "the board and the dead cards share 9s"),
        (
            ("AhKh", "QQ"),
            {"dead": "Qs Qd Qh"},
            ValueError,
            "player 2's range has no hand left beside the board and the dead cards",
        ),
        (
            ("AhKh", "QQ", "JJ"),
            {"dead": "Js Jd Jh"},
            ValueError,
            "player 3's range has no hand left beside the board and the dead cards",
        ),
        (
            ("AhKh", "QsQd"),
            {"target_std_error": -0.1},
            ValueError,
            "target_std_error must be a positive number, got -0.1",
        ),
        (("AhKh", "QsQd"), {"target_std_error": "0.1"}, TypeError, "target_std_error must be a number, not str"),
        (
            ("AhKh", "QsQd"),
            {"progress": "yes"},
            TypeError,
            "progress must be True, False or a callable taking (done, total), not str",
        ),
        (("AhKh", 2.5), {}, TypeError, None),
    ],
)
def test_errors_name_the_piece(players, kwargs, error, message):
    with pytest.raises(error) as raised:
        corvu.equity(*players, **kwargs)
    if message is not None:
        assert str(raised.value) == message


def test_equity_result_is_a_value():
    result = corvu.equity("AhKh", "QsQd", board=FLOP)
    assert json.loads(json.dumps(result.to_dict()))["equity"] == result.equity
    assert pickle.loads(pickle.dumps(result)) == result
    lines = repr(result).splitlines()
    assert lines[0].split() == ["player", "equity", "win", "tie", "std", "err"]
    assert lines[1].startswith("AhKh")
    assert lines[-1] == "exact: 990 boards"
    page = result._repr_html_()
    assert page.count("<tr>") == 4
    assert ">AhKh</td>" in page
    assert "exact: 990 boards" in page
    ranged = repr(corvu.equity("AhKh", "QQ+", board=FLOP)).splitlines()
    assert all(cell.endswith("%") for cell in ranged[2].split()[1:])  # win and tie too


def test_range_equity_matches_the_engine_combo_by_combo():
    hero, villain = "QQ+,AKs:0.5", "JJ-88,AQs+"
    result = corvu.range_equity(hero, villain, FLOP)
    engine = simulation.calculate_range_equity(
        NativeRange.from_string(hero), NativeRange.from_string(villain), corvu.mask(FLOP), SimulationOptions()
    )
    assert result.hero == [(combo_text(e.combo_mask), e.equity, e.weight) for e in engine.hero]
    assert result.villain == [(combo_text(e.combo_mask), e.equity, e.weight) for e in engine.villain]
    assert (result.hero_equity, result.villain_equity) == (
        engine.hero_aggregate_equity,
        engine.villain_aggregate_equity,
    )
    assert (result.trials, result.exact, result.std_error) == (1176, True, 0.0)
    classes = result.class_equities()
    kings = [(value, weight) for text, value, weight in result.hero if text[0] == text[2] == "K"]
    assert classes["KK"] == pytest.approx(sum(v * w for v, w in kings) / sum(w for _, w in kings))
    assert set(classes) == {"AA", "KK", "QQ", "AKs"}
    assert json.loads(json.dumps(result.to_dict()))["hero_equity"] == result.hero_equity


def test_wide_ranges_on_a_flop_are_enumerated():
    # Swept at a cost per combo and board, so every board is scored by default.
    result = corvu.range_equity("50%", "50%", FLOP)
    assert (result.trials, result.exact) == (1176, True)
    exact = corvu.range_equity("50%", "50%", FLOP, iterations=0)
    assert result.hero == exact.hero
    assert result.hero_equity == exact.hero_equity == pytest.approx(0.5, abs=1e-12)


def test_range_equity_grid_and_sampled_boards():
    result = corvu.range_equity("AA,KK", "QQ", seed=5)
    assert result.exact  # preflop Hold'em: from the table, whatever the ranges
    sampled = corvu.range_equity("AA**", "KK**", game="plo", seed=5)
    assert not sampled.exact
    assert sampled.std_error is None
    aces, kings = corvu.Range("AA**", "plo").weights(), corvu.Range("KK**", "plo").weights()
    assert sampled.trials == _plan.sampled_boards(len(aces.keys() | kings.keys()), len(aces) * len(kings))
    lines = result.grid().splitlines()
    assert lines[0].startswith(f"AA  {100 * result.class_equities()['AA']:5.1f}")
    assert lines[1].startswith("AKo     - KK  ")
    assert corvu.range_equity("AhKh", "QQ", iterations=100, seed=2).trials == 100
    with pytest.raises(ValueError, match=r"would allocate ~\d+ MB of evaluation cache \(limit 512 MB\)"):
        corvu.range_equity("22+,AK", "QQ+", iterations=2_000_000)
    with pytest.raises(ValueError, match="player must be 'hero' or 'villain'"):
        result.grid("both")
    with pytest.raises(ValueError, match="class equities are for Hold'em ranges"):
        corvu.range_equity("AA**", "KK**", "Ts 9s 2d 3c 4h", game="plo").grid()


def test_range_equity_leaves_dead_combos_out():
    result = corvu.range_equity("QQ+,AKs", "JJ-88,AQs+", FLOP, dead="Ks 8d")
    direct = simulation.calculate_range_equity(
        NativeRange.from_string("QQ+,AKs"),
        NativeRange.from_string("JJ-88,AQs+"),
        corvu.mask(FLOP),
        SimulationOptions(),
        dead_mask=corvu.mask("Ks 8d"),
    )
    assert result.hero_equity == direct.hero_aggregate_equity
    assert result.trials == 1081
    assert not any("Ks" in combo or "8d" in combo for combo, _, _ in result.hero + result.villain)


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda: corvu.equity("AhKh", 5), id="equity"),
        pytest.param(lambda: corvu.equity(5, "AhKh"), id="first-player"),
        pytest.param(lambda: corvu.equity("AhKh", "QQ", 5), id="multiway"),
        pytest.param(lambda: corvu.range_equity("AA", 5), id="range-equity"),
        pytest.param(lambda: corvu.equity("AhKh", numpy.uint64(5)), id="numpy-scalar"),
        pytest.param(lambda: corvu.equity("AhKh", 15.0), id="float"),
    ],
)
def test_a_number_is_no_player(call):
    # 5 is the mask of 2c and 4c; in a player's place it is far likelier a slip.
    with pytest.raises(TypeError, match=r"player \d: give cards as text, Card objects or a mask from corvu\.mask"):
        call()


def test_masks_made_as_masks_are_players():
    expected = corvu.equity("AhKh", "QsQd").equity
    hand = corvu.mask("Ah") | corvu.mask("Kh")
    assert corvu.equity(hand, corvu.mask("QsQd")).equity == expected
    assert corvu.equity(corvu.Range("AhKh").weights().popitem()[0], "QsQd").equity == expected
    assert corvu.range_equity(hand, "QsQd").hero_equity == pytest.approx(expected[0])
    # Where only hands are taken, an int is a mask as before.
    assert corvu.showdown([cards_to_mask(cards("AhKh")), "QsQd"], "Ts9s2d") == [1]
    assert corvu.evaluate(cards_to_mask(cards("AhKhQhJhTh"))).name == "Royal flush"


@pytest.mark.parametrize(
    ("call", "message"),
    [
        pytest.param(
            lambda: corvu.equity(*(corvu.cards(list(range(4 * i, 4 * i + 4))) for i in range(12)), game="plo"),
            "12 PLO hands and a full board need 53 cards; a deck has 52",
            id="twelve-omaha-hands",
        ),
        pytest.param(
            lambda: corvu.equity(*["****"] * 12, game="plo", iterations=1000),
            "12 PLO hands and a full board need 53 cards; a deck has 52",
            id="twelve-omaha-ranges",
        ),
        pytest.param(
            lambda: corvu.equity("AsKs", "AhKh", dead=corvu.cards(list(range(44)))),
            "2 Hold'em hands, a full board and 44 dead cards need 53 cards; a deck has 52",
            id="dead-cards",
        ),
        pytest.param(
            lambda: corvu.range_equity("QQ", "KK", dead=corvu.cards(list(range(44)))),
            "2 Hold'em hands, a full board and 44 dead cards need 53 cards; a deck has 52",
            id="dead-cards-ranges",
        ),
        pytest.param(
            lambda: corvu.equity("random", "random", "random", iterations=0),
            "this request is too large to enumerate exactly",
            id="too-large",
        ),
        pytest.param(
            lambda: corvu.equity("AhKh", "QsQd", iterations=1000, target_std_error=10**400),
            "target_std_error must fit a float, got an int of 1329 bits",
            id="huge-target",
        ),
        pytest.param(lambda: corvu.equity("AhKh", "QQ+\ud800"), "player 2: 'QQ+\\ud800'", id="surrogate-range"),
        pytest.param(
            lambda: corvu.equity("Ah\ud800", "QsQd"),
            "player 1: 'Ah\\ud800': '\\ud800' is not a char",
            id="surrogate-hand",
        ),
        pytest.param(
            lambda: corvu.equity("AhKh", "QsQd", board="Ts\ud8009s"), "'\\ud8009' is not a card", id="surrogate-board"
        ),
        pytest.param(lambda: corvu.Range([("AhKh", 10**400)]), "combo AhKh: weight", id="huge-weight"),
        pytest.param(lambda: corvu.canonical_situations(10**30), "board_size must be 3, 4 or 5", id="huge-board-size"),
    ],
)
def test_input_errors_are_value_errors(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value).startswith(message)
