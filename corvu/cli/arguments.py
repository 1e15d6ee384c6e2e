"""What the commands share: the one-line usage error, argument types, the parent
parsers (--json, --game, the simulation flags, the known cards), values read
from stdin, and the progress bar and JSON output."""

from __future__ import annotations

import argparse
import importlib
import json
import os
import sys
from collections.abc import Callable, Iterator
from contextlib import contextmanager
from dataclasses import dataclass
from typing import Any, NoReturn

import corvu
from corvu._game import GAME_NAMES
from corvu._progress import progress_bar

EXIT_USAGE = 2
EXIT_INTERRUPTED = 130  # 128 + SIGINT, as shells report it

STDIN = "-"
GAMES = (*GAME_NAMES, "plo4")


class UsageError(Exception):
    """Bad input: reported on one line, exit status 2."""


class Parser(argparse.ArgumentParser):
    # argparse prints the usage and the message on two lines; one clear line
    # is easier to read and to grep.
    def error(self, message: str) -> NoReturn:
        raise UsageError(f"{self.prog}: {message}")


# ---- Argument types: text to numbers, with the flag's own words ------------


def positive(text: str) -> int:
    """A whole number of at least 1."""
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid count {text!r}: expected a whole number") from None
    if value < 1:
        raise argparse.ArgumentTypeError(f"count {text} must be at least 1")
    return value


def seed(text: str) -> int:
    try:
        value = int(text, 0)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid seed {text!r}: expected an integer") from None
    if not 0 <= value < 2**64:
        raise argparse.ArgumentTypeError(f"seed {text} out of range: expected 0 to 2**64 - 1")
    return value


def int32(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid number {text!r}: expected a whole number") from None
    if not -(2**31) <= value < 2**31:
        raise argparse.ArgumentTypeError(f"number {text} is out of range for a 32-bit integer")
    return value


def non_negative(text: str) -> int:
    value = int32(text)
    if value < 0:
        raise argparse.ArgumentTypeError(f"count {text} must not be negative")
    return value


def std_error(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid standard error {text!r}: expected a number such as 0.001") from None
    if not 0 < value < float("inf"):
        raise argparse.ArgumentTypeError(f"standard error {text} must be a positive number")
    return value


# ---- Parent parsers --------------------------------------------------------


@dataclass(frozen=True)
class Parents:
    """The flags several commands take, each defined once."""

    output: Parser  # --json
    game: Parser  # --game
    simulation: Parser  # --iterations, --seed, --threads, --target-std-error
    known: Parser  # --board, --dead
    plot: Parser  # --plot


def parents() -> Parents:
    output = Parser(add_help=False)
    output.add_argument(
        "--json", action="store_true", help="print one JSON document on stdout instead of text (fractions, not %%)"
    )

    game = Parser(add_help=False)
    game.add_argument(
        "--game",
        choices=GAMES,
        default="holdem",
        help="holdem (Texas Hold'em, default), plo (Pot-Limit Omaha; also plo4), plo5, plo6, shortdeck, "
        "shortdeck-straight (a straight beats trips), plo8 or bigo (Omaha hi-lo)",
    )

    simulation = Parser(add_help=False)
    simulation.add_argument(
        "--iterations",
        type=non_negative,
        default=0,
        help="Monte Carlo trials, or sampled deals or boards (default 0: exact enumeration)",
    )
    simulation.add_argument("--seed", type=seed, help="seed for a reproducible sampled run")
    simulation.add_argument(
        "--threads", type=int32, default=0, help="worker threads (default 0: automatic; negative: this thread)"
    )
    simulation.add_argument(
        "--target-std-error",
        type=std_error,
        metavar="X",
        help="stop sampling once every standard error is at most X (a fraction, e.g. 0.001); "
        "--iterations stays the upper bound",
    )

    known = Parser(add_help=False)
    known.add_argument("--board", default="", help="known board cards, e.g. Ts9s2d (0, 3, 4 or 5 cards)")
    known.add_argument(
        "--dead",
        default="",
        metavar="CARDS",
        help="cards out of play (folded, burned), e.g. 8c2d; combos of a range holding one are left out",
    )
    plot = Parser(add_help=False)
    plot.add_argument(
        "--plot",
        metavar="FILE.png",
        help="also write the result's figure (as the package's plot() draws it) to this PNG file; "
        "needs matplotlib (pip install 'corvu[plot]')",
    )
    return Parents(output, game, simulation, known, plot)


# ---- Reading values --------------------------------------------------------


def option_mask(text: str, option: str, command: str) -> int:
    """The card mask of an option's cards; an unreadable card is reported with the option."""
    return corvu.mask(option_cards(text, option, command))


def option_cards(text: str, option: str, command: str) -> list[corvu.Card]:
    try:
        return corvu.cards(text)
    except ValueError as error:
        raise UsageError(f"corvu {command}: {option} {text!r}: {error}") from None


def read_stdin(args: argparse.Namespace, names: tuple[str, ...]) -> None:
    """Replaces the one value given as "-" among the arguments ``names`` (a hand or a
    range) by the text on stdin, ends stripped. stdin is read once, so a second "-"
    is refused rather than given an empty value."""
    places = [
        (name, index) for name in names for index, value in enumerate(_values(getattr(args, name))) if value == STDIN
    ]
    if not places:
        return
    if len(places) > 1:
        raise UsageError(f"corvu {args.command}: '-' (read from stdin) may stand for one hand or range only")
    name, index = places[0]
    text = sys.stdin.read().strip()
    value = getattr(args, name)
    if isinstance(value, list):
        value[index] = text
    else:
        setattr(args, name, text)


def _values(value: str | list[str] | None) -> list[str]:
    if value is None:
        return []
    return value if isinstance(value, list) else [value]


# ---- Output ----------------------------------------------------------------


@contextmanager
def progress(command: str) -> Iterator[Callable[[int, int], None] | bool]:
    """What a long calculation reports its progress to: a bar on stderr, only on a
    terminal and only once the work lasts half a second; else nothing."""
    if not sys.stderr.isatty():
        yield False
        return
    with progress_bar(command, delay=0.5) as report:
        yield report


def print_json(document: dict[str, Any]) -> int:
    """The one JSON document of --json."""
    print(json.dumps(document))
    return 0


def one_line(message: str) -> str:
    """The message with control characters escaped, so it prints on one line."""
    return "".join(ch if ch.isprintable() else f"\\x{ord(ch):02X}" for ch in message)


def percent(value: float) -> str:
    return f"{100 * value:.3f} %"


# ---- Figures ---------------------------------------------------------------


def check_plot(path: str | None, command: str) -> None:
    """Refuses --plot before any work when its figure could not be written: a name
    that is not *.png, a folder that does not exist, or no matplotlib. Picks the Agg backend, which draws
    without a display."""
    if path is None:
        return
    if not path.lower().endswith(".png"):
        raise UsageError(f"corvu {command}: --plot {path!r}: the figure is a PNG image; name the file *.png")
    # The usual ways a file cannot be written, said before a long calculation rather than after it.
    if os.path.isdir(path):
        raise UsageError(f"corvu {command}: --plot {path!r}: cannot write the figure: Is a directory")
    if not os.path.isdir(os.path.dirname(path) or "."):
        raise UsageError(f"corvu {command}: --plot {path!r}: cannot write the figure: No such file or directory")
    try:
        importlib.import_module("matplotlib").use("Agg")
    except ImportError:
        raise UsageError(f"corvu {command}: --plot needs matplotlib: pip install 'corvu[plot]'") from None


def write_plot(path: str | None, command: str, draw: Callable[[], Any]) -> None:
    """Writes the figure that ``draw()`` plots (it returns the Axes, or a tuple of
    them, as the package's ``plot()`` methods do) to ``path`` as a PNG; the path
    is only ever opened as that file. A file that cannot be written is a usage
    error."""
    if path is None:
        return
    drawn = draw()
    figure = (drawn[0] if isinstance(drawn, tuple) else drawn).figure
    try:
        with open(path, "wb") as out:
            figure.savefig(out, format="png")
    except OSError as error:
        reason = error.strerror or str(error)
        raise UsageError(f"corvu {command}: --plot {path!r}: cannot write the figure: {reason}") from None
    finally:
        importlib.import_module("matplotlib.pyplot").close(figure)
