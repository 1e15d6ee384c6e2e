// Cards as text ("Ah"), their names for screen readers, and the 4 x 13 card picker.
import { RANKS, SUITS } from "./range.js";

const RANK_NAMES = { A: "ace", K: "king", Q: "queen", J: "jack", T: "ten", 9: "nine", 8: "eight",
  7: "seven", 6: "six", 5: "five", 4: "four", 3: "three", 2: "two" };
const SUIT_NAMES = { s: "spades", h: "hearts", d: "diamonds", c: "clubs" };
export const SUIT_SYMBOLS = { s: "\u2660", h: "\u2665", d: "\u2666", c: "\u2663" };

export function cardName(card) {
  return `${RANK_NAMES[card[0]]} of ${SUIT_NAMES[card[1]]}`;
}

// Cards written back to back or spaced ("Ts9s2d", "Ts 9s 2d"); null when the text is not only cards.
export function parseCards(text) {
  const compact = text.replace(/[\s,]+/g, "");
  if (compact.length % 2) return null;
  const found = [];
  for (let i = 0; i < compact.length; i += 2) {
    const card = compact[i].toUpperCase() + compact[i + 1].toLowerCase();
    if (!RANKS.includes(card[0]) || !SUITS.includes(card[1]) || found.includes(card)) return null;
    found.push(card);
  }
  return found;
}

// A card face: rank and suit symbol, coloured by suit through its class.
export function cardFace(card) {
  const face = document.createElement("span");
  face.className = `card suit-${card[1]}`;
  face.textContent = card[0] + SUIT_SYMBOLS[card[1]];
  return face;
}

// The picker: one button per card. onPick(card) is called on a click;
// update(used, chosen) greys out cards used elsewhere and marks chosen ones.
export function cardPicker(container, onPick) {
  const buttons = new Map();
  for (const suit of SUITS) {
    const row = document.createElement("div");
    row.className = "deck-row";
    for (const rank of RANKS) {
      const card = rank + suit;
      const button = document.createElement("button");
      button.type = "button";
      button.className = "deck-card";
      button.dataset.card = card;
      button.setAttribute("aria-label", cardName(card));
      button.setAttribute("aria-pressed", "false");
      button.append(cardFace(card));
      button.addEventListener("click", () => onPick(card));
      row.append(button);
      buttons.set(card, button);
    }
    container.append(row);
  }
  return {
    update(used, chosen) {
      for (const [card, button] of buttons) {
        const mine = chosen.includes(card);
        button.setAttribute("aria-pressed", String(mine));
        button.disabled = used.has(card) && !mine;
      }
    },
  };
}
