"""Range parsing from Python, against eval7's HandRange where it is installed.

    python bench/range_python.py

Prints the time per parse of a Hold'em range text through _corvu.range (with
and without reading the combos back into Python) and of the Omaha sample, and,
when eval7 is importable, eval7's time for the same Hold'em text, the ratio,
and whether both libraries produced the same set of hands.
"""

from __future__ import annotations

import timeit

import _corvu

HOLDEM = "22+, A2s+, K9s+, Q9s+, J9s+, ATo+, KJo+, QJo, 76s, Ks9h"
PLO = "AA**:0.5, KKQQds:0.5, JT98-8765:0.5, ****r:0.5, QQ**+:0.5"


def per_call(function, number: int) -> float:
    return min(timeit.repeat(function, number=number, repeat=5)) / number


def corvu_hands(text: str) -> set[frozenset[str]]:
    found = _corvu.range.Range.from_string(text)
    return {frozenset(str(card) for card in _corvu.utils.mask_to_cards(c.mask)) for c in found.combos()}


def main() -> None:
    Range = _corvu.range.Range
    parse = per_call(lambda: Range.from_string(HOLDEM), 2000)
    read = per_call(lambda: Range.from_string(HOLDEM).combos(), 2000)
    plo = per_call(lambda: Range.from_string(PLO, _corvu.simulation.GameType.Plo), 20)
    print(f"corvu Hold'em parse        {parse * 1e6:9.1f} us  ({HOLDEM!r})")
    print(f"corvu Hold'em parse+combos {read * 1e6:9.1f} us")
    print(f"corvu Omaha parse          {plo * 1e3:9.2f} ms  ({PLO!r})")
    try:
        import eval7  # type: ignore[import-not-found]
    except ImportError:
        print("eval7 not installed: no peer figures")
        return
    peer = per_call(lambda: eval7.HandRange(HOLDEM), 50)
    peer_hands = {frozenset(str(card) for card in hand) for hand, _ in eval7.HandRange(HOLDEM).hands}
    print(
        f"eval7 HandRange            {peer * 1e6:9.1f} us  -> corvu is {peer / parse:.0f}x faster "
        f"({peer / read:.0f}x with the combos read back)"
    )
    print(f"same hands: {peer_hands == corvu_hands(HOLDEM)} ({len(peer_hands)} combos)")


if __name__ == "__main__":
    main()
