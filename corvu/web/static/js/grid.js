// The range editor: a 13 x 13 grid where click and drag select classes, a
// weight slider for the selection, and the suit combos of one class.
import { CLASSES, SUITS, classCombos, classWeights } from "./range.js";
import { SUIT_SYMBOLS } from "./cards.js";
import { onScale, paint } from "./colors.js";

export function rangeEditor(root, { scales, onChange }) {
  const grid = root.querySelector(".range-grid");
  const slider = root.querySelector(".weight-slider");
  const shown = root.querySelector(".weight-value");
  const suits = root.querySelector(".suit-picker");
  const suitsTitle = root.querySelector(".suit-title");
  let weights = new Map();
  let selection = new Set();
  let focus = "AA";
  let stroke = null; // {mode: "on" | "off", last}
  const cells = new Map();

  const weight = () => Number(slider.value) / 100;

  for (const name of CLASSES) {
    const cell = document.createElement("button");
    cell.type = "button";
    cell.className = "cell";
    cell.dataset.cls = name;
    cell.textContent = name;
    cells.set(name, cell);
    grid.append(cell);
  }

  function classWeight(name) {
    return classCombos(name).reduce((sum, [, , combo]) => sum + (weights.get(combo) || 0), 0) / classCombos(name).length;
  }

  function setClass(name, on) {
    for (const [, , combo] of classCombos(name)) {
      if (on) weights.set(combo, weight());
      else weights.delete(combo);
    }
    selection.add(name);
    drawCell(name);
  }

  function drawCell(name) {
    const cell = cells.get(name);
    const held = classWeight(name);
    const percent = Math.round(held * 100);
    paint(cell, held > 0 ? onWeight(held) : scales.empty);
    cell.setAttribute("aria-pressed", held <= 0 ? "false" : held >= 1 ? "true" : "mixed");
    cell.setAttribute("aria-label", `${name}, ${percent}% in the range`);
    cell.classList.toggle("selected", selection.has(name));
  }

  function onWeight(held) {
    return onScale(scales.weight, held); // white to blue, as the notebook grids
  }

  function drawAll() {
    for (const name of CLASSES) drawCell(name);
    drawSuits();
  }

  function drawSuits() {
    suits.replaceChildren();
    suitsTitle.textContent = `Suits of ${focus}`;
    const corner = document.createElement("span");
    suits.append(corner);
    for (const suit of SUITS) {
      const head = document.createElement("span");
      head.className = `suit-head suit-${suit}`;
      head.textContent = SUIT_SYMBOLS[suit];
      suits.append(head);
    }
    const combos = new Map(classCombos(focus).map(([a, b, combo]) => [a + b, combo]));
    for (const a of SUITS) {
      const head = document.createElement("span");
      head.className = `suit-head suit-${a}`;
      head.textContent = SUIT_SYMBOLS[a];
      suits.append(head);
      for (const b of SUITS) {
        const combo = combos.get(a + b);
        const button = document.createElement("button");
        button.type = "button";
        button.className = "suit-cell";
        if (!combo) {
          button.disabled = true;
          button.setAttribute("aria-hidden", "true");
          button.tabIndex = -1;
        } else {
          const held = weights.get(combo) || 0;
          button.textContent = combo;
          button.dataset.combo = combo;
          button.setAttribute("aria-pressed", String(held > 0));
          button.setAttribute("aria-label", `${combo}, ${Math.round(held * 100)}% in the range`);
          if (held > 0) paint(button, onWeight(held));
          button.addEventListener("click", () => {
            if (weights.get(combo)) weights.delete(combo);
            else weights.set(combo, weight());
            selection = new Set([focus]);
            drawCell(focus);
            drawSuits();
            onChange(new Map(weights));
          });
        }
        suits.append(button);
      }
    }
  }

  function cellAt(event) {
    const target = document.elementFromPoint(event.clientX, event.clientY);
    return target?.closest?.(".cell")?.dataset.cls;
  }

  grid.addEventListener("pointerdown", (event) => {
    const name = event.target.closest(".cell")?.dataset.cls;
    if (!name || event.button !== 0) return;
    event.preventDefault();
    roving(name);
    cells.get(name).focus();
    for (const old of selection) cells.get(old).classList.remove("selected");
    selection = new Set();
    stroke = { mode: classWeight(name) > 0 ? "off" : "on", last: name };
    setClass(name, stroke.mode === "on");
  });
  grid.addEventListener("pointermove", (event) => {
    if (!stroke) return;
    const name = cellAt(event);
    if (name && name !== stroke.last && !selection.has(name)) {
      stroke.last = name;
      setClass(name, stroke.mode === "on");
    }
  });
  const finish = () => {
    if (!stroke) return;
    focus = stroke.last;
    stroke = null;
    drawSuits();
    onChange(new Map(weights));
  };
  window.addEventListener("pointerup", finish);
  window.addEventListener("pointercancel", finish);
  // Keyboard: Enter or Space on a cell toggles it (pointer clicks were handled above).
  grid.addEventListener("click", (event) => {
    const name = event.target.closest(".cell")?.dataset.cls;
    if (!name || event.detail !== 0) return;
    for (const old of selection) cells.get(old).classList.remove("selected");
    selection = new Set();
    focus = name;
    setClass(name, classWeight(name) <= 0);
    drawSuits();
    onChange(new Map(weights));
  });

  // Arrow keys move between cells, so the grid is one stop on the Tab path.
  grid.addEventListener("keydown", (event) => {
    const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -13, ArrowDown: 13 };
    const name = event.target.closest(".cell")?.dataset.cls;
    if (!name || !(event.key in moves)) return;
    const next = CLASSES[CLASSES.indexOf(name) + moves[event.key]];
    if (!next) return;
    event.preventDefault();
    roving(next);
    cells.get(next).focus();
  });

  function roving(name) {
    for (const [other, cell] of cells) cell.tabIndex = other === name ? 0 : -1;
  }
  roving("AA");

  slider.addEventListener("input", () => {
    shown.textContent = `${slider.value}%`;
    let changed = false;
    for (const name of selection) {
      for (const [, , combo] of classCombos(name)) {
        if (weights.has(combo)) {
          weights.set(combo, weight());
          changed = true;
        }
      }
      drawCell(name);
    }
    drawSuits();
    if (changed) onChange(new Map(weights));
  });

  return {
    show(newWeights) {
      weights = new Map(newWeights);
      selection = new Set();
      drawAll();
    },
    classWeights: () => classWeights(weights),
  };
}
