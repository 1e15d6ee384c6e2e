// The page: players (a hand or a range each), board and dead cards, the game,
// Run and Stop, and the results. The whole state lives in the URL query
// (?p=AhKh&p=QQ%2B%2CAKs&board=Ts9s2d&game=holdem), and a link runs on load.
import { ApiError, calculate, getJson, postJson } from "./api.js";
import { breakdownTable } from "./breakdown.js";
import { cardFace, cardName, cardPicker, parseCards } from "./cards.js";
import { rangeEditor } from "./grid.js";
import { rangeText } from "./range.js";
import { distribution, equityGrid, equityLegend, resultTable } from "./results.js";

const $ = (selector) => document.querySelector(selector);
const HOLDEM_COMBOS = 1326;
const MIN_PLAYERS = 2;

const state = {
  game: "holdem",
  players: ["", ""],
  board: [],
  dead: [],
  iterations: "",
  seed: "",
  editing: 0, // the player whose range the grid shows
  target: "board", // where picked cards go: "board", "dead" or a player index
};
let health = null;
let running = null; // the AbortController of the run in progress
const parsed = []; // per player: {weights: Map|null, combos, error} from the server

const game = () => health.games.find((entry) => entry.key === state.game) || health.games[0];
const handOf = (text) => {
  const cards = parseCards(text);
  return cards && cards.length === game().hole_cards ? cards : null;
};

// ---- URL ---------------------------------------------------------------------

function readUrl() {
  const query = new URLSearchParams(location.search);
  const players = query.getAll("p");
  if (players.length) state.players = players.slice(0, 10);
  while (state.players.length < MIN_PLAYERS) state.players.push("");
  state.board = parseCards(query.get("board") || "") || [];
  state.dead = parseCards(query.get("dead") || "") || [];
  state.game = query.get("game") || state.game;
  state.iterations = query.get("iter") || "";
  state.seed = query.get("seed") || "";
  return state.players.filter((text) => text.trim()).length >= MIN_PLAYERS;
}

function writeUrl() {
  const query = new URLSearchParams();
  for (const text of state.players) query.append("p", text);
  if (state.board.length) query.set("board", state.board.join(""));
  if (state.dead.length) query.set("dead", state.dead.join(""));
  query.set("game", state.game);
  if (state.iterations) query.set("iter", state.iterations);
  if (state.seed) query.set("seed", state.seed);
  history.replaceState(null, "", `${location.pathname}?${query}`);
}

// ---- Players -----------------------------------------------------------------

const parseTimers = [];

function parsePlayer(index, delay = 200) {
  clearTimeout(parseTimers[index]);
  parseTimers[index] = setTimeout(async () => {
    const text = state.players[index];
    const info = document.querySelector(`.player[data-index="${index}"] .player-info`);
    if (!text.trim()) {
      parsed[index] = { weights: new Map(), combos: 0, error: null };
    } else {
      try {
        const answer = await postJson("/api/range", { text, game: state.game });
        if (state.players[index] !== text) return; // typed on meanwhile
        parsed[index] = { weights: answer.weights && new Map(answer.weights), combos: answer.combos, error: null };
        parsed[index].share = answer.total_weight;
      } catch (error) {
        if (state.players[index] !== text) return;
        parsed[index] = { weights: null, combos: 0, error: error.message };
      }
    }
    showInfo(index, info);
    if (index === state.editing) showEditor();
    refreshDeck();
  }, delay);
}

function showInfo(index, info) {
  const found = parsed[index];
  if (!info || !found) return;
  info.classList.toggle("error", Boolean(found.error));
  if (found.error) info.textContent = found.error;
  else if (!state.players[index].trim()) info.textContent = "";
  else if (handOf(state.players[index])) info.textContent = "a hand";
  else {
    const share = game().class_grid ? ` (${((100 * found.share) / HOLDEM_COMBOS).toFixed(1)}% of hands)` : "";
    info.textContent = `${found.combos.toLocaleString("en-US")} combos${share}`;
  }
}

function renderPlayers() {
  const list = $("#players");
  list.replaceChildren();
  const hole = game().hole_cards;
  state.players.forEach((text, index) => {
    const panel = document.createElement("div");
    panel.className = "player";
    panel.dataset.index = String(index);
    panel.classList.toggle("editing", index === state.editing);

    const head = document.createElement("div");
    head.className = "player-head";
    const name = document.createElement("button");
    name.type = "button";
    name.className = "player-name";
    name.textContent = `Player ${index + 1}`;
    name.setAttribute("aria-pressed", String(index === state.editing));
    name.title = "Edit this player's range on the grid";
    name.addEventListener("click", () => {
      state.editing = index;
      renderPlayers();
      showEditor();
    });

    const slots = document.createElement("span");
    slots.className = "hole";
    const hand = handOf(text) || [];
    for (let slot = 0; slot < hole; slot++) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "slot";
      const card = hand[slot];
      if (card) button.append(cardFace(card));
      else button.textContent = "?";
      button.setAttribute("aria-label", `Player ${index + 1} hole card ${slot + 1}: ${card ? cardName(card) : "none"}`);
      button.addEventListener("click", () => chooseTarget(index));
      slots.append(button);
    }

    const remove = document.createElement("button");
    remove.type = "button";
    remove.className = "remove";
    remove.textContent = "\u00d7";
    remove.setAttribute("aria-label", `Remove player ${index + 1}`);
    remove.disabled = state.players.length <= MIN_PLAYERS;
    remove.addEventListener("click", () => {
      state.players.splice(index, 1);
      parsed.splice(index, 1);
      state.editing = Math.min(state.editing, state.players.length - 1);
      if (typeof state.target === "number") state.target = "board";
      changed();
    });
    head.append(name, slots, remove);

    const input = document.createElement("input");
    input.className = "player-text";
    input.value = text;
    input.spellcheck = false;
    input.autocomplete = "off";
    input.placeholder = hole === 2 ? "AhKh or QQ+,AKs or 15%" : "a hand or a range";
    input.setAttribute("aria-label", `Hand or range of player ${index + 1}`);
    input.addEventListener("input", () => {
      state.players[index] = input.value;
      writeUrl();
      parsePlayer(index);
      redrawSlots(index);
    });
    input.addEventListener("focus", () => {
      if (state.editing !== index) {
        state.editing = index;
        for (const other of document.querySelectorAll(".player")) {
          const mine = other.dataset.index === String(index);
          other.classList.toggle("editing", mine);
          other.querySelector(".player-name").setAttribute("aria-pressed", String(mine));
        }
        showEditor();
      }
    });

    const info = document.createElement("p");
    info.className = "player-info";
    info.setAttribute("aria-live", "polite");
    panel.append(head, input, info);
    list.append(panel);
    if (parsed[index]) showInfo(index, info);
  });
  $("#add-player").disabled = state.players.length >= game().max_players;
  renderTargets();
}

function redrawSlots(index) {
  const panel = document.querySelector(`.player[data-index="${index}"]`);
  const hand = handOf(state.players[index]) || [];
  panel.querySelectorAll(".slot").forEach((button, slot) => {
    const card = hand[slot];
    button.replaceChildren(card ? cardFace(card) : "?");
  });
}

// ---- The range editor ----------------------------------------------------------

let editor = null;

function showEditor() {
  const box = $("#editor");
  box.hidden = !game().class_grid;
  if (box.hidden) return;
  $("#editor-title").textContent = `Range of player ${state.editing + 1}`;
  const found = parsed[state.editing];
  editor.show(found?.weights || new Map());
}

function rangeEdited(weights) {
  const index = state.editing;
  const text = rangeText(weights);
  state.players[index] = text;
  parsed[index] = { weights, combos: weights.size, share: sum(weights.values()), error: null };
  const input = document.querySelector(`.player[data-index="${index}"] .player-text`);
  input.value = text;
  showInfo(index, document.querySelector(`.player[data-index="${index}"] .player-info`));
  redrawSlots(index);
  writeUrl();
  refreshDeck();
}

function sum(values) {
  let total = 0;
  for (const value of values) total += value;
  return total;
}

// ---- Cards -------------------------------------------------------------------

let deck = null;

function renderTargets() {
  const box = $("#targets");
  box.replaceChildren();
  const choices = [["board", "Board"], ["dead", "Dead"]];
  state.players.forEach((_, index) => choices.push([index, `P${index + 1}`]));
  for (const [value, label] of choices) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "target";
    button.textContent = label;
    button.dataset.target = String(value);
    button.setAttribute("aria-pressed", String(state.target === value));
    button.setAttribute("aria-label", typeof value === "number" ? `Pick cards for player ${value + 1}` : `Pick ${label.toLowerCase()} cards`);
    button.addEventListener("click", () => chooseTarget(value));
    box.append(button);
  }
  renderSlots();
}

function chooseTarget(value) {
  state.target = value;
  for (const button of document.querySelectorAll(".target")) {
    button.setAttribute("aria-pressed", String(button.dataset.target === String(value)));
  }
  refreshDeck();
}

function renderSlots() {
  for (const [name, cards, size] of [["board", state.board, 5], ["dead", state.dead, 8]]) {
    const box = document.querySelector(`#${name}-cards`);
    box.replaceChildren();
    for (const card of cards) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "slot";
      button.append(cardFace(card));
      button.setAttribute("aria-label", `Remove ${cardName(card)} from the ${name}`);
      button.addEventListener("click", () => {
        cards.splice(cards.indexOf(card), 1);
        changed(false);
      });
      box.append(button);
    }
    if (cards.length < size) {
      const hint = document.createElement("span");
      hint.className = "hint";
      hint.textContent = cards.length ? "" : "none";
      box.append(hint);
    }
  }
}

function usedCards() {
  const used = new Set([...state.board, ...state.dead]);
  for (const text of state.players) for (const card of handOf(text) || []) used.add(card);
  return used;
}

function chosenCards() {
  if (state.target === "board") return state.board;
  if (state.target === "dead") return state.dead;
  return handOf(state.players[state.target]) || parseCards(state.players[state.target]) || [];
}

function refreshDeck() {
  deck?.update(usedCards(), chosenCards());
}

function pick(card) {
  if (state.target === "board" || state.target === "dead") {
    const cards = state.target === "board" ? state.board : state.dead;
    const at = cards.indexOf(card);
    if (at >= 0) cards.splice(at, 1);
    else if (cards.length < (state.target === "board" ? 5 : 8)) cards.push(card);
    changed(false);
    return;
  }
  const index = state.target;
  const hole = game().hole_cards;
  let cards = [...chosenCards()];
  const at = cards.indexOf(card);
  if (at >= 0) cards.splice(at, 1);
  else cards = [...cards, card].slice(-hole);
  state.players[index] = cards.join("");
  document.querySelector(`.player[data-index="${index}"] .player-text`).value = state.players[index];
  redrawSlots(index);
  parsePlayer(index);
  writeUrl();
  refreshDeck();
}

// ---- Runs --------------------------------------------------------------------

function setRunning(controller) {
  running = controller;
  $("#run").disabled = Boolean(controller);
  $("#stop").disabled = !controller;
  $("#progress").hidden = !controller;
  document.body.classList.toggle("busy", Boolean(controller));
}

function showProgress(stage) {
  return ({ done, total, running: started }) => {
    const bar = $("#progress");
    if (total > 0) {
      bar.max = total;
      bar.value = done;
    } else bar.removeAttribute("value");
    const share = total > 0 ? ` ${Math.floor((100 * done) / total)}%` : "";
    $("#status").textContent = started ? `${stage}${share}` : `${stage}: waiting for a free worker`;
  };
}

function request() {
  const iterations = state.iterations.trim() === "" ? null : Number(state.iterations);
  const seed = state.seed.trim() === "" ? null : Number(state.seed);
  return { board: state.board.join(""), dead: state.dead.join(""), game: state.game, iterations, seed };
}

// The hero's range (not a single hand) on a flop, turn or river gets a breakdown,
// with equities against the villain when there are exactly two players.
function needsBreakdown() {
  const [hero, villain] = state.players;
  return health.features.breakdown && state.board.length >= 3 && hero.trim() !== "" && !handOf(hero)
    ? { range: hero, villain: state.players.length === 2 && villain.trim() ? villain : null }
    : null;
}

function needsRangeResults() {
  const ranged = state.players.some((text) => !handOf(text));
  return game().class_grid && state.players.length === 2 && ranged;
}

async function run() {
  running?.abort();
  const controller = new AbortController();
  setRunning(controller);
  $("#error").textContent = "";
  $("#results").dataset.state = "running";
  const started = performance.now();
  const common = request();
  try {
    $("#status").textContent = "Equity";
    const result = await calculate(
      "/api/equity",
      { players: state.players, ...common },
      { signal: controller.signal, onProgress: showProgress("Equity") },
    );
    resultTable($("#result-table"), result, health.scales);
    $("#range-results").hidden = true;
    $("#breakdown").hidden = true;
    if (needsRangeResults()) {
      shownSide = handOf(state.players[0]) ? "villain" : "hero";
      $("#status").textContent = "Equity per combo";
      const [hero, villain] = state.players;
      lastRangeResult = await calculate(
        "/api/range-equity",
        { hero, villain, ...common },
        { signal: controller.signal, onProgress: showProgress("Equity per combo") },
      );
      showRangeResults();
    }
    const wanted = needsBreakdown();
    if (wanted) {
      $("#status").textContent = "Breakdown";
      const breakdown = await calculate(
        "/api/breakdown",
        { ...wanted, ...common },
        { signal: controller.signal, onProgress: showProgress("Breakdown") },
      );
      breakdownTable($("#breakdown-table"), breakdown, health.scales);
      $("#breakdown-side").textContent = `player 1 (${wanted.range})`;
      $("#breakdown").hidden = false;
    }
    $("#status").textContent = `Done in ${((performance.now() - started) / 1000).toFixed(2)} s`;
    $("#results").dataset.state = "done";
  } catch (error) {
    if (controller.signal.aborted) {
      $("#status").textContent = "Stopped";
      $("#results").dataset.state = "stopped";
    } else {
      $("#status").textContent = "";
      $("#error").textContent = error instanceof ApiError ? error.message : `Failed: ${error.message}`;
      $("#results").dataset.state = "error";
    }
  } finally {
    if (running === controller) setRunning(null);
  }
}

let lastRangeResult = null;
let shownSide = "hero";

function showRangeResults() {
  const result = lastRangeResult;
  if (!result) return;
  const [hero, villain] = state.players;
  const entries = shownSide === "hero" ? result.hero : result.villain;
  equityGrid($("#equity-grid"), entries, health.scales);
  $("#grid-side").textContent = shownSide === "hero" ? `player 1 (${hero})` : `player 2 (${villain})`;
  for (const button of document.querySelectorAll(".side")) {
    button.setAttribute("aria-pressed", String(button.dataset.side === shownSide));
  }
  distribution($("#distribution"), [
    { label: `player 1: ${hero} (${(100 * result.hero_equity).toFixed(1)}%)`, entries: result.hero },
    { label: `player 2: ${villain} (${(100 * result.villain_equity).toFixed(1)}%)`, entries: result.villain },
  ]);
  $("#range-results").hidden = false;
}

// ---- Wiring ------------------------------------------------------------------

function changed(players = true) {
  writeUrl();
  if (players) renderPlayers();
  renderSlots();
  refreshDeck();
}

function renderGames() {
  const select = $("#game");
  select.replaceChildren();
  for (const entry of health.games) {
    const option = document.createElement("option");
    option.value = entry.key;
    option.textContent = entry.label;
    select.append(option);
  }
  if (!health.games.some((entry) => entry.key === state.game)) state.game = health.games[0].key;
  select.value = state.game;
}

async function start() {
  try {
    health = await getJson("/api/health");
  } catch (error) {
    $("#error").textContent = `The server did not answer: ${error.message}`;
    return;
  }
  const runNow = readUrl();
  renderGames();
  state.players = state.players.slice(0, game().max_players);
  editor = rangeEditor($("#editor"), { scales: health.scales, onChange: rangeEdited });
  deck = cardPicker($("#deck"), pick);
  equityLegend($("#equity-legend"), health.scales);
  $("#iterations").value = state.iterations;
  $("#seed").value = state.seed;

  $("#game").addEventListener("change", () => {
    state.game = $("#game").value;
    state.players = state.players.slice(0, game().max_players);
    state.editing = Math.min(state.editing, state.players.length - 1);
    changed();
    state.players.forEach((_, index) => parsePlayer(index));
    showEditor();
  });
  $("#iterations").addEventListener("input", () => {
    state.iterations = $("#iterations").value.trim();
    writeUrl();
  });
  $("#seed").addEventListener("input", () => {
    state.seed = $("#seed").value.trim();
    writeUrl();
  });
  $("#add-player").addEventListener("click", () => {
    state.players.push("");
    changed();
  });
  $("#clear-range").addEventListener("click", () => {
    rangeEdited(new Map());
    showEditor();
  });
  $("#run").addEventListener("click", run);
  $("#stop").addEventListener("click", () => running?.abort());
  $("#share").addEventListener("click", async () => {
    writeUrl();
    try {
      await navigator.clipboard.writeText(location.href);
      $("#status").textContent = "Link copied";
    } catch {
      $("#status").textContent = "Copy the address bar to share";
    }
  });
  for (const button of document.querySelectorAll(".side")) {
    button.addEventListener("click", () => {
      shownSide = button.dataset.side;
      showRangeResults();
    });
  }
  document.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) run();
  });

  changed();
  state.players.forEach((_, index) => parsePlayer(index, 0));
  showEditor();
  document.body.dataset.ready = "true";
  if (runNow) run();
}

start();
