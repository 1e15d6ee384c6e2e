// Hold'em ranges in the page: a Map from combo text ("AhKh", high card first)
// to weight, the 13 x 13 classes, and range text written back from combos.
// Parsing text is the server's job (POST /api/range): the package reads it.

export const RANKS = "AKQJT98765432";
export const SUITS = "shdc";

// The class in grid cell (row, column): pairs on the diagonal, suited above.
export function classAt(row, column) {
  if (row === column) return RANKS[row] + RANKS[row];
  const high = Math.min(row, column), low = Math.max(row, column);
  return RANKS[high] + RANKS[low] + (row < column ? "s" : "o");
}

export const CLASSES = [];
for (let row = 0; row < 13; row++) for (let column = 0; column < 13; column++) CLASSES.push(classAt(row, column));

// Combo text with the higher card first; equal ranks by suit order s, h, d, c.
export function comboText(first, second) {
  const order = (card) => RANKS.indexOf(card[0]) * 4 + SUITS.indexOf(card[1]);
  return order(first) <= order(second) ? first + second : second + first;
}

// The combos of a class, in a fixed order: [first-card suit, second-card suit, text].
export function classCombos(name) {
  const [high, low] = [name[0], name[1]];
  const combos = [];
  SUITS.split("").forEach((a, i) => {
    SUITS.split("").forEach((b, j) => {
      const pair = name.length === 2 && i < j;
      const suited = name.endsWith("s") && i === j;
      const offsuit = name.endsWith("o") && i !== j;
      if (pair || suited || offsuit) combos.push([a, b, comboText(high + a, low + b)]);
    });
  });
  return combos;
}

export function classOf(combo) {
  const [a, b] = [combo.slice(0, 2), combo.slice(2, 4)];
  const [high, low] = RANKS.indexOf(a[0]) <= RANKS.indexOf(b[0]) ? [a, b] : [b, a];
  if (high[0] === low[0]) return high[0] + low[0];
  return high[0] + low[0] + (high[1] === low[1] ? "s" : "o");
}

// The mean weight of each class (absent combos count 0).
export function classWeights(weights) {
  const sums = new Map();
  for (const [combo, weight] of weights) {
    const name = classOf(combo);
    sums.set(name, (sums.get(name) || 0) + weight);
  }
  const result = new Map();
  for (const [name, total] of sums) result.set(name, total / classCombos(name).length);
  return result;
}

function weightText(weight) {
  return weight >= 1 ? "" : ":" + String(Number(weight.toFixed(3)));
}

// Consecutive runs of equal weight: [[first index, last index, weight], ...].
function runs(items) {
  const found = [];
  for (const [index, weight] of items) {
    const last = found[found.length - 1];
    if (last && last[1] === index - 1 && last[2] === weight) last[1] = index;
    else found.push([index, index, weight]);
  }
  return found;
}

// Range text for combo weights, in the package's notation: whole classes as
// "QQ+", "99-66", "ATs+", "K9s-K6s" or "AKo:0.5", other combos one by one.
export function rangeText(weights) {
  const whole = new Map();
  const single = [];
  for (const name of CLASSES) {
    const combos = classCombos(name).map(([, , text]) => [text, weights.get(text) || 0]);
    const held = combos.filter(([, weight]) => weight > 0);
    if (held.length === 0) continue;
    const first = held[0][1];
    if (held.length === combos.length && held.every(([, weight]) => weight === first)) whole.set(name, first);
    else single.push(...held);
  }
  const parts = [];
  const pairs = [...RANKS].map((rank, index) => [index, whole.get(rank + rank)]).filter(([, w]) => w);
  for (const [top, bottom, weight] of runs(pairs)) {
    const [high, low] = [RANKS[top].repeat(2), RANKS[bottom].repeat(2)];
    const text = top === bottom ? high : top === 0 ? `${low}+` : `${high}-${low}`;
    parts.push(text + weightText(weight));
  }
  for (const kind of ["s", "o"]) {
    for (let h = 0; h < 12; h++) {
      const high = RANKS[h];
      const kickers = [];
      for (let k = h + 1; k < 13; k++) {
        const weight = whole.get(high + RANKS[k] + kind);
        if (weight) kickers.push([k, weight]);
      }
      for (const [top, bottom, weight] of runs(kickers)) {
        const [best, worst] = [high + RANKS[top] + kind, high + RANKS[bottom] + kind];
        const text = top === bottom ? best : top === h + 1 ? `${worst}+` : `${best}-${worst}`;
        parts.push(text + weightText(weight));
      }
    }
  }
  for (const [combo, weight] of single) parts.push(combo + weightText(weight));
  return parts.join(",");
}
