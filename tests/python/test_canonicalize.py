import itertools
import os
import random
import re
import subprocess
import sys

import pytest

import _corvu
from _corvu.canonicalize import (
    canonicalize_board,
    canonicalize_board_mask,
    canonicalize_hand,
    canonicalize_hand_mask,
    canonicalize_hero_and_board,
    canonicalize_hero_and_board_masks,
    generate_canonical_situations,
)
from _corvu.card import Card
from conftest import cards, mask


def rename_suits(m, suit_map):
    return sum(((m >> (13 * s)) & 0x1FFF) << (13 * suit_map[s]) for s in range(4))


def test_submodule_functions():
    names = [name for name in vars(_corvu.canonicalize) if not name.startswith("_")]
    assert names == [
        "canonicalize_hero_and_board",
        "canonicalize_hero_and_board_masks",
        "canonicalize_board",
        "canonicalize_board_mask",
        "canonicalize_hand",
        "canonicalize_hand_mask",
        "generate_canonical_situations",
        "canonical_boards",
        "canonicalize_situation",
        "strength_table_rows",
    ]
    assert _corvu.canonicalize.__doc__ == "Suit canonicalization"


def test_boards():
    assert canonicalize_board(cards("AhKd2h")) == cards("2cAcKd")
    assert canonicalize_board(cards("KsQs2d")) == canonicalize_board(cards("KhQh2c")) == cards("QcKc2d")
    assert canonicalize_board([]) == []
    assert canonicalize_board_mask(mask("AhKd2h") | 1 << 60) == mask("2cAcKd")
    with pytest.raises(ValueError, match=r"^cards_to_mask: invalid Card id$"):
        canonicalize_board([Card.from_id(255)])


def test_board_mask_is_idempotent_and_ignores_suit_names():
    rng = random.Random(5)
    maps = list(itertools.permutations(range(4)))
    for _ in range(300):
        board = sum(1 << i for i in rng.sample(range(52), rng.randint(0, 5)))
        canonical = canonicalize_board_mask(board)
        assert canonicalize_board_mask(canonical) == canonical
        assert {canonicalize_board_mask(rename_suits(board, m)) for m in maps} == {canonical}


def test_hero_and_board_use_the_unversioned_ordering():
    # Ties on the top board rank keep the old suit order; the hero is not consulted.
    assert canonicalize_hero_and_board(cards("Ad"), cards("KcKd")) == (cards("Ad"), cards("KcKd"))
    assert canonicalize_hero_and_board(cards("AhKs"), cards("QhJd2c")) == (cards("AcKs"), cards("QcJd2h"))
    assert canonicalize_hero_and_board_masks(mask("AhKs"), mask("QhJd2c")) == (mask("AcKs"), mask("QcJd2h"))
    assert canonicalize_hero_and_board_masks(0, 0) == (0, 0)
    assert canonicalize_hero_and_board(hero_hand=[], board=[]) == ([], [])


@pytest.mark.parametrize(
    ("hand", "text"),
    [("KdAd", "AKs"), ("AdKd", "AKs"), ("9h9s", "99"), ("Th9c", "T9o"), ("2c3c", "32s"), ("Ac2d", "A2o")],
)
def test_hand_texts(hand, text):
    assert canonicalize_hand(cards(hand)) == text
    assert canonicalize_hand_mask(mask(hand)) == text
    assert canonicalize_hand_mask(hero_mask=mask(hand)) == text


@pytest.mark.parametrize(
    ("call", "exception", "message"),
    [
        (lambda: canonicalize_hand(cards("As")), ValueError, "canonicalize_hand expects exactly 2 cards"),
        (lambda: canonicalize_hand(cards("AsKsQs")), ValueError, "canonicalize_hand expects exactly 2 cards"),
        (
            lambda: canonicalize_hand([Card.from_string("As"), Card.from_id(200)]),
            ValueError,
            "canonicalize_hand: invalid Card id",
        ),
        (lambda: canonicalize_hand(cards("2c2c")), ValueError, "canonicalize_hand: cards must be distinct"),
        (lambda: canonicalize_hand_mask(mask("As")), ValueError, "canonicalize_hand expects exactly 2 cards"),
        (
            lambda: generate_canonical_situations(2),
            ValueError,
            "generate_canonical_situations: board_size must be 3 (flop), 4 (turn), or 5 (river)",
        ),
        (
            lambda: generate_canonical_situations(6),
            ValueError,
            "generate_canonical_situations: board_size must be 3 (flop), 4 (turn), or 5 (river)",
        ),
    ],
)
def test_errors(call, exception, message):
    with pytest.raises(exception) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize(
    "call",
    [
        lambda: canonicalize_board_mask(1.0),
        lambda: canonicalize_hand_mask("3"),
        lambda: canonicalize_board(["As"]),
        lambda: generate_canonical_situations(3.0),
    ],
)
def test_wrong_argument_types(call):
    with pytest.raises(TypeError):
        call()


def test_flop_situations():
    situations = generate_canonical_situations(board_size=3)
    assert len(situations) == 1_286_792
    assert len(set(situations)) == len(situations)
    assert all(type(s) is tuple and len(s) == 2 and type(s[0]) is int and type(s[1]) is int for s in situations)
    for hero, board in situations[::997]:
        assert hero.bit_count() == 2
        assert board.bit_count() == 3
        assert hero & board == 0
    # Ac Ad on 2c 3d 4h is listed once, in its strict form only.
    listed = set(situations)
    assert (mask("AdAh"), mask("4c3d2h")) in listed
    renamings = {
        (rename_suits(mask("AcAd"), m), rename_suits(mask("2c3d4h"), m)) for m in itertools.permutations(range(4))
    }
    assert len(renamings & listed) == 1


# Generates the situations in a child whose address space may grow only by
# the given number of bytes, and prints the MemoryError's text. A first
# failing and a first working call come before the cap: the C library
# allocates a loaded module's thread-local data on first use, and aborts the
# process when it cannot.
UNDER_A_CAP = """
import resource, sys
from _corvu.canonicalize import generate_canonical_situations
try:
    generate_canonical_situations(0)
except ValueError:
    pass
generate_canonical_situations(3)
with open("/proc/self/statm") as statm:
    size = int(statm.read().split()[0]) * resource.getpagesize() + int(sys.argv[2])
resource.setrlimit(resource.RLIMIT_AS, (size, size))
try:
    generate_canonical_situations(int(sys.argv[1]))
except MemoryError as error:
    print(error)
"""


def generate_under_a_cap(board_size, headroom):
    out = subprocess.run(
        [sys.executable, "-c", UNDER_A_CAP, str(board_size), str(headroom)], capture_output=True, text=True, timeout=300
    )
    assert out.returncode == 0, out.stderr
    return out.stdout.strip()


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc")
def test_out_of_memory_says_what_ran_out_and_how_much():
    mib = 1 << 20
    # The generator's hash tables (32 MiB each on the flop) do not fit.
    text = generate_under_a_cap(3, 40 * mib)
    assert re.fullmatch(
        r"generate_canonical_situations: out of memory: the canonical flop situations need about \d+ MiB "
        r"\(\d hash tables? of 32 MiB, then a list of 21 MiB\)",
        text,
    ), text
    # The generator fits (a 256 MiB table and an 8 MiB stack per worker, the
    # list of 223 MB), but not the Python tuples of the 13,960,050 situations.
    workers = min(os.cpu_count() or 1, 4)
    text = generate_under_a_cap(4, workers * 264 * mib + 300 * mib)
    assert text == (
        "generate_canonical_situations: out of memory building 13960050 Python tuples of canonical turn situations "
        "(about 1.2 GiB)"
    )
