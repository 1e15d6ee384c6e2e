"""The JSON bodies of the API: what each calculation takes and gives.

Requests carry the package functions' own arguments; answers are exactly the
``to_dict()`` of the package's results (the answer models document them).
"""

from __future__ import annotations

from pydantic import BaseModel, ConfigDict, Field

from corvu._deal import MAX_HOLDEM_PLAYERS


class _Request(BaseModel):
    model_config = ConfigDict(extra="forbid")


class EquityRequest(_Request):
    players: list[str] = Field(
        min_length=2,
        max_length=MAX_HOLDEM_PLAYERS,
        description="a hand or a range per player, in the package's notation",
        examples=[["AhKh", "QQ+,AKs"]],
    )
    board: str = Field("", description="0, 3, 4 or 5 board cards", examples=["Ts9s2d"])
    dead: str = Field("", description="cards out of play")
    game: str = Field("holdem", description="a game key from /api/health")
    iterations: int | None = Field(None, ge=0, description="None: exact when cheap; 0: exact; n: n samples")
    seed: int | None = Field(None, ge=0, description="makes a sampled run reproducible")
    target_std_error: float | None = Field(None, gt=0, description="stop sampling once this precise")


class RangeEquityRequest(_Request):
    hero: str = Field(description="the hero's range or hand", examples=["QQ+,AKs"])
    villain: str = Field(description="the villain's range or hand", examples=["JJ-88,AQs+"])
    board: str = Field("", examples=["Ts9s2d"])
    dead: str = ""
    game: str = "holdem"
    iterations: int | None = Field(None, ge=0)
    seed: int | None = Field(None, ge=0)


class BreakdownRequest(_Request):
    range: str = Field(description="the range (or a hand) to sort into classes and draws", examples=["QQ+,AK,KQs,JTs"])
    board: str = Field(description="3 to 5 board cards", examples=["KsTd2c"])
    dead: str = ""
    game: str = "holdem"
    villain: str | None = Field(None, description="a range or hand: gives each row its equity against it")
    iterations: int | None = Field(None, ge=0, description="None: exact when cheap; 0: exact; n: n deals per row")
    seed: int | None = Field(None, ge=0)


class EvaluateRequest(_Request):
    cards: str = Field(description="5 to 7 cards, or the hole cards when a board is given", examples=["AhKh"])
    board: str = Field("", examples=["QhJhTh2c2d"])
    game: str = "holdem"


class RangeRequest(_Request):
    text: str = Field(description="range text, or one hand", examples=["QQ+,AKs:0.5"])
    game: str = "holdem"


class EquityAnswer(BaseModel):
    players: list[str]
    equity: list[float]
    win: list[float] | None
    tie: list[float] | None
    std_error: list[float]
    trials: int
    exact: bool


class RangeEquityAnswer(BaseModel):
    hero: list[tuple[str, float, float]] = Field(description="(combo, equity, weight) per hero combo")
    villain: list[tuple[str, float, float]]
    hero_equity: float
    villain_equity: float
    std_error: float | None
    trials: int
    exact: bool
    game: str


class ClassRowAnswer(BaseModel):
    name: str
    combos: float = Field(description="the weight of the row's combos")
    fraction: float = Field(description="that weight over the range's live combos")
    equity: float | None
    std_error: float | None
    hands: list[str]


class BreakdownAnswer(BaseModel):
    range: str
    board: str
    dead: str
    game: str
    combos: float
    villain: str | None
    equity: float | None
    std_error: float | None
    exact: bool | None
    trials: int | None
    made: list[ClassRowAnswer] = Field(description="one row per made-hand class held, strongest first")
    draws: list[ClassRowAnswer] = Field(description="one row per draw held; a combo may have several")


class HandAnswer(BaseModel):
    name: str
    category: str
    strength: int
    best: list[str]


class RangeAnswer(BaseModel):
    game: str
    combos: int
    total_weight: float
    weights: list[tuple[str, float]] | None = Field(description="(combo, weight) per combo, for two-card games")


class ErrorAnswer(BaseModel):
    detail: str
