"""Weighted ranges of hands, read from text or from combos."""

from __future__ import annotations

import html
import math
from collections.abc import Iterable, Iterator
from typing import Any

from _corvu import range as native_range
from _corvu.simulation import GameType
from corvu import _grid, _html, _native, _plot
from corvu._cards import CardsLike, Mask, check_player, combo_text, mask
from corvu._game import GameLike, check_in_deck, game_key, game_label, hole_count, is_omaha, range_game

ComboLike = CardsLike | tuple[CardsLike, float]
"""One combo of a range: its cards (weight 1), or a pair (cards, weight)."""


def _parse(text: str, game: GameType) -> native_range.Range:
    if not text.isascii():
        try:
            text.encode()
        except UnicodeEncodeError as error:
            raise ValueError(f"{text!r}: {text[error.start]!r} is not a character of range text") from None
    return _native.parse_range(text, game)


def _combo(item: Any) -> tuple[CardsLike, float]:
    if isinstance(item, tuple) and len(item) == 2:
        cards, weight = item
        weighted = isinstance(weight, float) or (
            isinstance(weight, int) and not isinstance(weight, bool) and not isinstance(cards, int)
        )
        if weighted:
            try:
                return cards, float(weight)
            except OverflowError:
                raise ValueError(f"combo {combo_text(mask(cards))}: weight {weight} is not in (0, 1]") from None
    return item, 1.0


def _from_combos(items: Iterable[ComboLike], game: GameType) -> native_range.Range:
    need = hole_count(game)
    combos = []
    seen: set[int] = set()
    for item in items:
        cards, weight = _combo(item)
        hand = mask(cards)
        check_in_deck(hand, game)
        if hand.bit_count() != need:
            raise ValueError(
                f"combo {combo_text(hand) or '(no cards)'} has {hand.bit_count()} cards; "
                f"a {game_label(game)} hand has {need}"
            )
        if not (math.isfinite(weight) and 0.0 < weight <= 1.0):
            raise ValueError(f"combo {combo_text(hand)}: weight {weight!r} is not in (0, 1]")
        if hand in seen:
            raise ValueError(f"combo {combo_text(hand)} is given twice")
        seen.add(hand)
        combos.append(native_range.Combo(hand, weight))
    return native_range.Range(combos, game)


class Range:
    """A weighted range of hands for one game.

    Built from range text ("QQ+,AKs,T9s-76s:0.5"; with ``game="plo"`` the
    Omaha notation such as "AA**:0.5,KKQQds"), or from combos: cards (weight 1)
    or ``(cards, weight)`` pairs.

    In the text of either game, ``random`` (or ``any``) is every hand of the
    game and ``15%`` the strongest 15 % of its hands: whole classes (Hold'em's
    169 starting hands, Omaha's 16,432 suit classes, the short deck's 81),
    strongest first by all-in equity against one random hand, as many as come
    nearest to 15 % of all hands (1,326 Hold'em, 270,725 Omaha, 630 short
    deck), counted by combos. Short-deck text (``game="shortdeck"``) is the
    Hold'em notation with ranks six to ace. Such items mix
    with the rest ("15%,A2s+"); a hand they share takes the larger weight.
    Weights may be written as percentages ("AKs:50%" is "AKs:0.5").

    Iterating gives ``(combo text, weight)`` pairs. ``r[hand]`` is a hand's
    weight (0 when absent); ``r[text]`` for a class or any range text ("AKs",
    "QQ+", "15%") is the mean weight over the combos it names, absent ones
    counting 0: the fraction of it that the range holds. Given a Range (or a
    ``_corvu.range.Range``, which it wraps without copying), the new range
    shares it and keeps its game. ``x in r`` is ``r[x] > 0``. ``|``, ``&`` and
    ``-`` are union (larger weight), intersection (smaller weight) and
    difference (weights subtracted).

    >>> r = Range("QQ+,AKs:0.5")
    >>> len(r), r["AhKh"], r["AK"], "QsQh" in r
    (22, 0.5, 0.125, True)
    >>> list(Range("AA") - Range("AsAh,AsAd,AsAc,AhAd,AhAc"))
    [('AdAc', 1.0)]
    >>> Range([("AhKh", 0.5), "AsKs"])
    <Range of 2 Hold'em combos>
    >>> len(Range("15%")), len(Range("random")), len(Range("10%", "plo"))
    (200, 1326, 27066)
    >>> Range("66+,A6s+", game="shortdeck"), len(Range("15%", "shortdeck"))
    (Range('66+,A6s+', game='shortdeck'), 96)
    >>> Range("QQ+ KK")
    Traceback (most recent call last):
    ...
    ValueError: 'QQ+ KK': unexpected characters
    """

    __slots__ = ("_native", "_text", "_weights")

    def __init__(
        self,
        text_or_combos: str | Iterable[ComboLike] | Range | native_range.Range = "",
        game: GameLike = "holdem",
    ) -> None:
        self._text: str | None = None
        self._weights: dict[int, float] | None = None
        if isinstance(text_or_combos, Range):
            self._native: native_range.Range = text_or_combos._native
            self._text = text_or_combos._text
        elif isinstance(text_or_combos, native_range.Range):
            self._native = text_or_combos
        elif isinstance(text_or_combos, str):
            self._native = _parse(text_or_combos, range_game(game))
            self._text = text_or_combos.strip()
        elif isinstance(text_or_combos, Iterable) and not isinstance(text_or_combos, (bytes, int)):
            self._native = _from_combos(text_or_combos, range_game(game))
        else:
            raise TypeError(
                f"a Range is made from range text or an iterable of combos, not {type(text_or_combos).__name__}"
            )

    @property
    def game(self) -> GameType:
        """The game whose hands the range holds."""
        return self._native.game

    @property
    def text(self) -> str | None:
        """The range text this range was read from; None for a range built otherwise.

        >>> Range(" QQ+, AKs ").text, (Range("AA") | Range("KK")).text
        ('QQ+, AKs', None)
        """
        return self._text

    @property
    def native(self) -> native_range.Range:
        """The ``_corvu.range.Range`` behind this range."""
        return self._native

    @property
    def total_weight(self) -> float:
        """The sum of the weights.

        >>> Range("AA,KK:0.5").total_weight
        9.0
        """
        return self._native.total_weight()

    def _combo_weights(self) -> dict[int, float]:
        # Read from the engine once, in its order; every lookup and iteration uses it.
        if self._weights is None:
            self._weights = {combo.mask: combo.weight for combo in self._native.combos()}
        return self._weights

    def weights(self) -> dict[Mask, float]:
        """The weight of each combo, keyed by card mask, in the range's order.

        >>> Range("AhKh:0.5").weights() == {mask("AhKh"): 0.5}
        True
        """
        return {Mask(hand): weight for hand, weight in self._combo_weights().items()}

    def __len__(self) -> int:
        return self._native.size()

    def __iter__(self) -> Iterator[tuple[str, float]]:
        return ((combo_text(hand), weight) for hand, weight in self._combo_weights().items())

    def __getitem__(self, key: CardsLike) -> float:
        weights = self._combo_weights()
        hand = self._as_hand(key)
        if hand is not None:
            return weights.get(hand, 0.0)
        assert isinstance(key, str)
        named = Range(key, self.game)._combo_weights()
        if not named:
            return 0.0
        return sum(weights.get(hand, 0.0) for hand in named) / len(named)

    def _as_hand(self, key: CardsLike) -> int | None:
        """The mask of ``key`` when it names one hand of the game; None for range text."""
        if isinstance(key, str):
            try:
                hand = mask(key)
            except ValueError:
                return None
            return hand if hand.bit_count() == hole_count(self.game) else None
        hand = mask(key)
        if hand.bit_count() != hole_count(self.game):
            raise ValueError(
                f"{combo_text(hand)!r} has {hand.bit_count()} cards; a {game_label(self.game)} hand has "
                f"{hole_count(self.game)}"
            )
        return hand

    def __contains__(self, key: object) -> bool:
        return self[key] > 0.0  # type: ignore[index]

    def _combine(self, other: Range, operation: str) -> Range:
        if self.game != other.game:
            raise ValueError(f"cannot combine a {game_label(self.game)} range with a {game_label(other.game)} range")
        native = getattr(self._native, operation)(other._native)
        assert isinstance(native, native_range.Range)
        return Range(native)

    def __or__(self, other: object) -> Range:
        if not isinstance(other, Range):
            return NotImplemented
        return self._combine(other, "union")

    def __and__(self, other: object) -> Range:
        if not isinstance(other, Range):
            return NotImplemented
        return self._combine(other, "intersection")

    def __sub__(self, other: object) -> Range:
        if not isinstance(other, Range):
            return NotImplemented
        return self._combine(other, "difference")

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Range):
            return NotImplemented
        return self.game == other.game and self._combo_weights() == other._combo_weights()

    __hash__ = None  # type: ignore[assignment]

    def __reduce__(self) -> tuple[Any, ...]:
        if self._text is not None:
            return (Range, (self._text, game_key(self.game)))
        return (Range, (list(self._combo_weights().items()), game_key(self.game)))

    def __repr__(self) -> str:
        if self._text is not None:
            game = "" if self.game == GameType.Holdem else f", game={game_key(self.game)!r}"
            return f"Range({self._text!r}{game})"
        return f"<Range of {len(self)} {game_label(self.game)} combos>"

    def class_weights(self) -> dict[str, float]:
        """The fraction of each Hold'em class ("AA", "AKs", "AKo") in the range.

        >>> Range("AKs:0.5,AhKd").class_weights()
        {'AKs': 0.5, 'AKo': 0.08333333333333333}
        """
        self._require_holdem("class_weights()")
        totals: dict[str, float] = {}
        for hand, weight in self._combo_weights().items():
            name = _grid.class_of(hand)
            totals[name] = totals.get(name, 0.0) + weight
        return {name: total / _grid.class_size(name) for name, total in totals.items()}

    def _require_holdem(self, what: str) -> None:
        if is_omaha(self.game):
            raise ValueError(f"{what} is for Hold'em ranges; this range is {game_label(self.game)}")

    def grid(self) -> str:
        """The 13 x 13 grid of Hold'em classes with the fraction of each held.

        Pairs run down the diagonal, suited hands above it, offsuit below; "-"
        marks a class the range does not hold.

        >>> print(Range("AA,AKs:0.5").grid().splitlines()[0][:26])
        AA  1.00 AKs 0.50 AQs    -
        """
        self._require_holdem("grid()")
        return _grid.text({name: f"{weight:.2f}" for name, weight in self.class_weights().items()}, 4)

    def _repr_html_(self) -> str:
        if is_omaha(self.game):
            return f"<code>{html.escape(repr(self))}</code>"
        return _html.range_page(self.class_weights(), self._caption())

    def _caption(self) -> str:
        share = 100 * self.total_weight / _grid.HOLDEM_COMBOS
        name = f"{self._text}: " if self._text else ""
        return f"{name}{len(self)} combos, {share:.1f}% of hands"

    def plot(self, ax: Any = None) -> Any:
        """A heat map of the weight of each Hold'em class; returns the matplotlib ``Axes``.

        Draws on ``ax`` when given, else on a new figure. Needs matplotlib
        (``pip install 'corvu[plot]'``).
        """
        self._require_holdem("plot()")
        return _plot.range_plot(self.class_weights(), self._caption(), ax)


RangeLike = str | Range | CardsLike


def as_range(player: RangeLike, game: GameType, label: str = "the player") -> Range:
    """A Range from range text, a Range, or one hand (a one-combo range).

    Errors in range text are led by ``label`` ("player 2: 'ZZ': invalid rank char");
    text that reads as cards, but not as many as a hand holds, says so. A bare
    int is refused (a Mask is a hand).
    """
    check_player(player, label)
    if isinstance(player, Range):
        if player.game != game:
            raise ValueError(
                f"{label} has a {game_label(player.game)} range in a {game_label(game)} question; "
                f"pass game={game_key(player.game)!r}"
            )
        return player
    hand = one_hand(player, game)
    if hand is not None:
        return Range([hand], game)
    assert isinstance(player, str)
    try:
        return Range(player, game)
    except ValueError as error:
        try:
            held = mask(player).bit_count()
        except ValueError:
            raise ValueError(f"{label}: {error}") from None
        raise ValueError(f"{label} has {held} cards; a {game_label(game)} hand has {hole_count(game)}") from None


def one_hand(player: RangeLike, game: GameType) -> int | None:
    """The mask of ``player`` if it is one hand (text such as "AhKh", or cards); None for range text."""
    if isinstance(player, Range):
        return None
    if isinstance(player, str):
        try:
            hand = mask(player)
        except ValueError:
            return None
        return hand if hand.bit_count() == hole_count(game) else None
    return mask(player)
