"""The villain range of a table, and the rule it must follow.

A table stores one row per strict canonical situation and a lookup renames
the suits of any other form onto it. That gives the right equity only when
the villain range is the same under every renaming of suits.
"""

from __future__ import annotations

import _corvu
from _corvu.simulation import GameType
from corvu._cards import combo_text
from corvu.tables._format import DEFAULT_VILLAIN
from corvu.tables._layout import SUIT_RENAMINGS, rename_suits

SUIT_RULE = "the villain range must be the same under every renaming of suits"
# Swapping clubs and diamonds, and turning every suit into the next one: a
# range that both keep is kept by every renaming, which they generate.
_GENERATORS = ((1, 0, 2, 3), (1, 2, 3, 0))


def suit_rule_error(villain: _corvu.range.Range) -> str | None:
    """None when every renaming of suits maps the range to itself, else the rule
    with an example that shows the range breaks it: "... (it holds AsAh but not AdAc)".

    The example is the first combo, in the range's order, with a renamed form
    held with another weight or not at all; of those forms, the lowest mask.
    """
    weights = {combo.mask: combo.weight for combo in villain.combos()}
    if all(weights.get(rename_suits(m, g)) == w for m, w in weights.items() for g in _GENERATORS):
        return None
    for combo in villain.combos():
        differing = sorted(
            renamed
            for renamed in {rename_suits(combo.mask, renaming) for renaming in SUIT_RENAMINGS}
            if weights.get(renamed) != combo.weight
        )
        if not differing:
            continue
        held, other = combo_text(combo.mask), combo_text(differing[0])
        if differing[0] not in weights:
            return f"{SUIT_RULE} (it holds {held} but not {other})"
        weight, other_weight = combo.weight, weights[differing[0]]
        return f"{SUIT_RULE} (it holds {held} with weight {weight:g} but {other} with weight {other_weight:g})"
    return None


def villain_range(text: str, game: GameType = GameType.Holdem) -> _corvu.range.Range:
    """The villain range of a text in the game: "all" for every hand, else Hold'em
    notation (with ranks six to ace in short deck: "66+,A6s+").

    Raises ValueError for a text that is no range or holds no hand.
    """
    if text.strip().lower() == DEFAULT_VILLAIN:
        return _corvu.range.Range.all(game)
    villain = _corvu.range.Range.from_string(text, game)
    if villain.empty():
        raise ValueError(f"villain range {text!r} holds no hand")
    return villain
