"""Outs: the hero's equity after each card that can come next."""

from __future__ import annotations

import html
import math
from dataclasses import dataclass
from typing import Any

import numpy

from _corvu.card import Card
from _corvu.simulation import GameType
from corvu import _native
from corvu._cards import CardsLike, combo_text, mask, spaced_text
from corvu._classify import HandClass, class_game, classify_many
from corvu._deal import check_board, check_deal
from corvu._equity import player_label
from corvu._game import GameLike, game_key
from corvu._hand import HiLoHand, evaluate
from corvu._range import RangeLike, as_range, one_hand

_COLUMNS = ["card", "equity", "class"]


@dataclass(frozen=True)
class OutsRow:
    """One card that can come next: the hero's exact equity once it has come, and what the hero then holds.

    >>> outs("AhKh", "QsQd", "Ts 9h 2d").rows[-1]
    OutsRow(card='Qc', equity=0.09090909090909091, made='overcards', draws=('gutshot',))
    """

    card: str
    equity: float
    made: str
    draws: tuple[str, ...] = ()

    def to_dict(self) -> dict[str, Any]:
        """The row as plain data, ready for ``json.dumps``."""
        return {"card": self.card, "equity": self.equity, "made": self.made, "draws": list(self.draws)}


@dataclass(frozen=True)
class Outs:
    """The hero's equity after each card that can come next, best first.

    ``equity`` is the hero's exact equity now, ``rows`` one :class:`OutsRow`
    per unseen card. Against a hand, ``outs`` are the cards after which the
    hero's best hand beats the villain's while it does not now, and
    ``split_outs`` those after which the two tie while the hero is behind
    now. Against a range, ``outs`` are the cards after which the hero's equity
    is at least one half while it is below one half now (``split_outs`` stays
    empty).

    >>> result = outs("AhKh", "QsQd", "Ts 9h 2d")
    >>> result.outs
    ('As', 'Ad', 'Ac', 'Ks', 'Kd', 'Kc')
    >>> result.rows[0]
    OutsRow(card='As', equity=0.9545454545454546, made='top pair, top kicker', draws=())
    """

    hero: str
    villain: str
    board: str
    game: str
    equity: float
    rows: tuple[OutsRow, ...]
    outs: tuple[str, ...]
    split_outs: tuple[str, ...]
    dead: str = ""

    def to_dict(self) -> dict[str, Any]:
        """The figures as plain data, ready for ``json.dumps`` (fractions, not percentages)."""
        return {
            "hero": self.hero,
            "villain": self.villain,
            "board": self.board,
            "dead": self.dead,
            "game": self.game,
            "equity": self.equity,
            "outs": list(self.outs),
            "split_outs": list(self.split_outs),
            "rows": [row.to_dict() for row in self.rows],
        }

    def _cells(self) -> list[list[str]]:
        return [[row.card, f"{100 * row.equity:.2f}%", row.made] for row in self.rows]

    def _summary(self) -> list[str]:
        dead = f", {self.dead} dead" if self.dead else ""
        lines = [f"{self.hero} against {self.villain} on {self.board}{dead}: {100 * self.equity:.2f}% now"]
        lines.append(f"outs ({len(self.outs)}): {' '.join(self.outs) or '-'}")
        if self.split_outs:
            lines.append(f"split outs ({len(self.split_outs)}): {' '.join(self.split_outs)}")
        return lines

    def __repr__(self) -> str:
        every = [_COLUMNS, *self._cells()]
        widths = [max(len(row[c]) for row in every) for c in range(len(_COLUMNS))]
        lines = [
            "  ".join(cell.rjust(widths[c]) if c == 1 else cell.ljust(widths[c]) for c, cell in enumerate(row)).rstrip()
            for row in every
        ]
        return "\n".join([*lines, *self._summary()])

    def _repr_html_(self) -> str:
        head = "".join(f"<th>{html.escape(column)}</th>" for column in _COLUMNS)
        body = "".join(
            "<tr>" + "".join(f"<td>{html.escape(cell)}</td>" for cell in row) + "</tr>" for row in self._cells()
        )
        caption = "<caption>" + "<br>".join(html.escape(line) for line in self._summary()) + "</caption>"
        return f"<table>{caption}<tr>{head}</tr>{body}</table>"


def _strength(board: int, hole: int, game: GameType) -> int:
    """The hand's strength in the game's order; in hi-lo games the high hand's."""
    hand = evaluate(hole, board, game=game)
    return hand.high.strength if isinstance(hand, HiLoHand) else hand.strength


def outs(
    hero: CardsLike, villain: RangeLike, board: CardsLike, game: GameLike = "holdem", dead: CardsLike | None = None
) -> Outs:
    """The hero's exact equity after each card that can come next on a board of 3 or 4 cards.

    ``villain`` is a hand or a range (text or a :class:`Range`); against a
    range every combo counts by its weight, as in :func:`range_equity`. Each
    row gives the card, the hero's equity once it has come (over every
    completion of the board after it) and the hero's class then (see
    :func:`classify`); rows run from the best card for the hero to the worst.
    A card that every villain combo holds cannot come and has no row.
    ``dead`` cards never come.

    >>> result = outs("9h8h", "QQ+,AKs", "Th 7c 2c")
    >>> round(result.equity, 4), len(result.rows), result.rows[0].made
    (0.3733, 47, 'straight')
    >>> result.outs
    ('6s', '6d', '6h', 'Js', 'Jd', 'Jh', '6c', 'Jc')
    """
    kind = class_game(game)
    hero_mask, board_mask = mask(hero), mask(board)
    check_board(board_mask, (3, 4))
    dead_mask = 0 if dead is None else mask(dead)
    villain_hand = one_hand(villain, kind)
    held = [("the hero", hero_mask)] + ([] if villain_hand is None else [("the villain", villain_hand)])
    check_deal(held, kind, board=board_mask, dead=dead_mask)
    if villain_hand is not None:
        villains, weights = numpy.array([villain_hand], dtype=numpy.uint64), numpy.ones(1)
    else:
        combos = as_range(villain, kind, "the villain").weights()
        villains = numpy.array(list(combos), dtype=numpy.uint64)
        weights = numpy.array(list(combos.values()), dtype=numpy.float64)
    after, now = _native.next_card_equities(hero_mask, villains, weights, board_mask, dead_mask, int(kind))
    cards = [card for card in range(52) if not math.isnan(after[card])]
    boards = numpy.array([board_mask | 1 << card for card in cards], dtype=numpy.uint64)
    codes = classify_many(numpy.full(len(cards), hero_mask, dtype=numpy.uint64), boards, game=kind)
    order = sorted(range(len(cards)), key=lambda i: (-after[cards[i]], -(cards[i] % 13), -cards[i]))
    rows = []
    for i in order:
        found = HandClass.from_code(int(codes[i]), kind)
        rows.append(OutsRow(str(Card.from_id(cards[i])), float(after[cards[i]]), found.made, found.draws))
    if villain_hand is not None:
        hero_now, villain_now = _strength(board_mask, hero_mask, kind), _strength(board_mask, villain_hand, kind)
        improved, split = [], []
        for row in rows:
            with_card = board_mask | mask(row.card)
            hero_then, villain_then = _strength(with_card, hero_mask, kind), _strength(with_card, villain_hand, kind)
            if hero_then > villain_then and hero_now <= villain_now:
                improved.append(row.card)
            elif hero_then == villain_then and hero_now < villain_now:
                split.append(row.card)
        found_outs, split_outs = tuple(improved), tuple(split)
    else:
        found_outs = tuple(row.card for row in rows if row.equity >= 0.5) if now < 0.5 else ()
        split_outs = ()
    return Outs(
        hero=combo_text(hero_mask),
        villain=player_label(villain),
        board=spaced_text(board_mask),
        game=game_key(kind),
        equity=float(now),
        rows=tuple(rows),
        outs=found_outs,
        split_outs=split_outs,
        dead=spaced_text(dead_mask),
    )
