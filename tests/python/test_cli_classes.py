"""`corvu breakdown` and `corvu outs` print the package's tables and documents; `corvu eval` shows classes (see
test_cli_eval)."""

import json

import pytest

import corvu


def test_breakdown_prints_the_package_table(cli):
    out = cli("breakdown", "QQ+,AK,KQs,JTs", "--board", "Ks Td 2c", "--villain", "JJ,TT,AQs")
    assert out.returncode == 0, out.stderr
    expected = corvu.breakdown("QQ+,AK,KQs,JTs", "Ks Td 2c", villain="JJ,TT,AQs", iterations=0)
    assert out.stdout == repr(expected) + "\n"
    document = json.loads(cli("breakdown", "QQ+,AK", "--board", "Ks7d2c", "--dead", "Ah", "--json").stdout)
    assert document == json.loads(json.dumps(corvu.breakdown("QQ+,AK", "Ks7d2c", dead="Ah").to_dict()))
    sampled = cli(
        "breakdown",
        "AA**",
        "--board",
        "Ts9h2d",
        "--game",
        "plo",
        "--villain",
        "KK**",
        "--iterations",
        "2000",
        "--seed",
        "3",
        "--json",
    )
    rows = json.loads(sampled.stdout)["made"]
    assert sampled.returncode == 0
    assert all(row["std_error"] > 0 for row in rows if row["equity"] is not None)


def test_outs_prints_the_package_table(cli):
    out = cli("outs", "AhKh", "QsQd", "--board", "Ts9h2d")
    assert out.returncode == 0, out.stderr
    assert out.stdout == repr(corvu.outs("AhKh", "QsQd", "Ts9h2d")) + "\n"
    assert out.stdout.splitlines()[-1] == "outs (6): As Ad Ac Ks Kd Kc"
    document = json.loads(cli("outs", "9h8h", "QQ+,AKs", "--board", "Th7c2c", "--json").stdout)
    assert document["outs"] == ["6s", "6d", "6h", "Js", "Jd", "Jh", "6c", "Jc"]
    assert len(document["rows"]) == 47


@pytest.mark.parametrize(
    ("args", "message"),
    [
        (["outs", "AhKh", "QsQd"], "corvu outs: the board has 0 cards; give 3 or 4"),
        (["outs", "AhKh", "QsQd", "--board", "Ts9h2d2c3c"], "corvu outs: the board has 5 cards; give 3 or 4"),
        (["outs", "AhXh", "QsQd", "--board", "Ts9h2d"], "corvu outs: HERO 'AhXh': 'Xh' is not a card"),
        (["breakdown", "QQ+", "--board", "Ks"], "corvu breakdown: the board has 1 cards; give 3, 4 or 5"),
        (["breakdown", "QQ+", "--board", "Ks7d2c", "--target-std-error", "0.01"], "--target-std-error is not taken"),
        (["breakdown", "QQ+ KK", "--board", "Ks7d2c"], "corvu breakdown: the range: 'QQ+ KK': unexpected characters"),
    ],
)
def test_bad_input_is_one_line_and_status_2(cli, args, message):
    out = cli(*args)
    assert out.returncode == 2
    assert out.stdout == ""
    assert message in out.stderr
    assert out.stderr.count("\n") == 1
