// Results: the players' table, the hero's per-class equity grid on the
// diverging scale with its legend, and the equity distribution of both ranges.
import { CLASSES, classOf } from "./range.js";
import { legend, onScale, paint } from "./colors.js";

const SVG = "http://www.w3.org/2000/svg";

function percent(value) {
  return value === null || value === undefined ? "-" : `${(100 * value).toFixed(2)}%`;
}

function cell(tag, text, value) {
  const element = document.createElement(tag);
  element.textContent = text;
  if (value !== undefined && value !== null) element.dataset.value = String(value);
  return element;
}

// The table of corvu.equity's to_dict(): one row per player.
export function resultTable(table, result, scales) {
  table.replaceChildren();
  const caption = document.createElement("caption");
  const how = result.exact ? "exact" : "sampled";
  caption.textContent = `${how}: ${result.trials.toLocaleString("en-US")} boards`;
  const head = document.createElement("tr");
  for (const title of ["player", "equity", "win", "tie", "std err", result.exact ? "exact" : "trials"]) {
    const th = cell("th", title);
    th.scope = "col";
    head.append(th);
  }
  const thead = document.createElement("thead");
  thead.append(head);
  const body = document.createElement("tbody");
  result.players.forEach((player, i) => {
    const row = document.createElement("tr");
    const name = cell("th", player);
    name.scope = "row";
    const equity = cell("td", percent(result.equity[i]), result.equity[i]);
    equity.className = "equity";
    paint(equity, onScale(scales.equity, result.equity[i]));
    row.append(
      name,
      equity,
      cell("td", percent(result.win?.[i]), result.win?.[i]),
      cell("td", percent(result.tie?.[i]), result.tie?.[i]),
      cell("td", percent(result.std_error[i]), result.std_error[i]),
      cell("td", result.exact ? "yes" : result.trials.toLocaleString("en-US"), result.trials),
    );
    body.append(row);
  });
  table.append(caption, thead, body);
}

// The weighted equity of each class one side holds, from range_equity's (combo, equity, weight) list.
export function classEquities(entries) {
  const sums = new Map();
  for (const [combo, equity, weight] of entries) {
    const name = classOf(combo);
    const [total, weights] = sums.get(name) || [0, 0];
    sums.set(name, [total + weight * equity, weights + weight]);
  }
  return new Map([...sums].map(([name, [total, weights]]) => [name, total / weights]));
}

export function equityGrid(container, entries, scales) {
  container.replaceChildren();
  const values = classEquities(entries);
  for (const name of CLASSES) {
    const box = document.createElement("div");
    box.className = "eq-cell";
    box.dataset.cls = name;
    const value = values.get(name);
    box.setAttribute("role", "img");
    if (value === undefined) {
      paint(box, scales.empty);
      box.textContent = name;
      box.setAttribute("aria-label", `${name}: not held`);
    } else {
      paint(box, onScale(scales.equity, value));
      box.dataset.value = String(value);
      const label = document.createElement("span");
      label.textContent = name;
      const number = document.createElement("span");
      number.textContent = (100 * value).toFixed(0);
      box.append(label, number);
      box.setAttribute("aria-label", `${name}: ${(100 * value).toFixed(1)}% equity`);
    }
    container.append(box);
  }
}

export function equityLegend(container, scales) {
  legend(container, scales.equity, ["0%", "25%", "50%", "75%", "100%"]);
}

function svg(tag, attributes, parent) {
  const element = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, String(value));
  parent?.append(element);
  return element;
}

// Each side's combos sorted best first: x is the share of the range by weight, y the equity.
export function distribution(container, sides) {
  container.replaceChildren();
  const [width, height, left, bottom, top, right] = [480, 260, 40, 32, 10, 10];
  const chart = svg("svg", { viewBox: `0 0 ${width} ${height}`, role: "img", class: "distribution" });
  const x = (share) => left + share * (width - left - right);
  const y = (equity) => height - bottom - equity * (height - bottom - top);
  for (const tick of [0, 0.25, 0.5, 0.75, 1]) {
    svg("line", { x1: x(0), x2: x(1), y1: y(tick), y2: y(tick), class: tick === 0.5 ? "mid" : "rule" }, chart);
    svg("text", { x: left - 6, y: y(tick) + 4, "text-anchor": "end" }, chart).textContent = `${tick * 100}`;
    svg("text", { x: x(tick), y: height - bottom + 16, "text-anchor": "middle" }, chart).textContent = `${tick * 100}%`;
  }
  const summary = [];
  sides.forEach(({ label, entries }, index) => {
    const ranked = [...entries].sort((a, b) => b[1] - a[1]);
    const total = ranked.reduce((sum, entry) => sum + entry[2], 0) || 1;
    let covered = 0;
    let path = `M ${x(0)} ${y(ranked[0]?.[1] ?? 0)}`;
    for (const [, equity, weight] of ranked) {
      path += ` H ${x(covered / total)} V ${y(equity)}`;
      covered += weight;
      path += ` H ${x(covered / total)}`;
    }
    svg("path", { d: path, class: `curve side-${index}` }, chart);
    summary.push(`${label}: ${ranked.length} combos`);
  });
  chart.setAttribute("aria-label", `Equity distribution. ${summary.join("; ")}`);
  const keys = document.createElement("p");
  keys.className = "curve-keys";
  sides.forEach(({ label }, index) => {
    const key = document.createElement("span");
    key.className = `key side-${index}`;
    key.textContent = label;
    keys.append(key);
  });
  container.append(chart, keys);
}
