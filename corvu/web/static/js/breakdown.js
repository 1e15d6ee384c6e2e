// The range breakdown: corvu.breakdown's to_dict() as a table of made-hand
// classes, then draws; each row's combos, its share of the range drawn as a
// bar, and against a villain its equity on the diverging scale. A class name
// opens the list of its combos (a native <details>, so keys work).
import { onScale, paint } from "./colors.js";

function percent(value, digits = 1) {
  return value === null || value === undefined ? "-" : `${(100 * value).toFixed(digits)}%`;
}

function combos(weight) {
  return Number.isInteger(weight) ? weight.toLocaleString("en-US") : weight.toFixed(2).replace(/0+$/, "");
}

function cell(tag, text, value) {
  const element = document.createElement(tag);
  element.textContent = text;
  if (value !== undefined && value !== null) element.dataset.value = String(value);
  return element;
}

function shareBar(row, scales) {
  const bar = document.createElement("span");
  bar.className = "share-bar";
  bar.setAttribute("aria-hidden", "true");
  const filled = document.createElement("span");
  filled.style.width = `${100 * row.fraction}%`;
  filled.style.backgroundColor = row.equity === null ? "#6baed6" : onScale(scales.equity, row.equity);
  bar.append(filled);
  return bar;
}

function classRow(row, result, scales) {
  const line = document.createElement("tr");
  line.dataset.name = row.name;
  const name = document.createElement("th");
  name.scope = "row";
  const details = document.createElement("details");
  const summary = document.createElement("summary");
  summary.textContent = row.name;
  const hands = document.createElement("p");
  hands.className = "hands";
  hands.textContent = row.hands.join(" ");
  details.append(summary, hands);
  name.append(details);
  const share = cell("td", percent(row.fraction), row.fraction);
  share.className = "share";
  share.prepend(shareBar(row, scales));
  line.append(name, cell("td", combos(row.combos), row.combos), share);
  if (result.villain !== null) {
    const equity = cell("td", percent(row.equity), row.equity);
    equity.className = "equity";
    if (row.equity !== null) paint(equity, onScale(scales.equity, row.equity));
    line.append(equity);
    if (!result.exact) line.append(cell("td", percent(row.std_error, 2), row.std_error));
  }
  return line;
}

export function breakdownTable(table, result, scales) {
  table.replaceChildren();
  const caption = document.createElement("caption");
  const dead = result.dead ? `, ${result.dead} dead` : "";
  let text = `${result.range} on ${result.board}${dead}: ${combos(result.combos)} combos`;
  if (result.villain !== null) {
    const how = result.exact
      ? `exact: ${result.trials.toLocaleString("en-US")} boards`
      : `sampled: ${result.trials.toLocaleString("en-US")} deals per row`;
    text += `; ${percent(result.equity, 2)} against ${result.villain}, ${how}`;
  }
  caption.textContent = text;
  const titles = ["class", "combos", "range"];
  if (result.villain !== null) titles.push("equity", ...(result.exact ? [] : ["std err"]));
  const head = document.createElement("tr");
  for (const title of titles) {
    const th = cell("th", title);
    th.scope = "col";
    head.append(th);
  }
  const thead = document.createElement("thead");
  thead.append(head);
  const made = document.createElement("tbody");
  made.className = "made";
  for (const row of result.made) made.append(classRow(row, result, scales));
  table.append(caption, thead, made);
  if (result.draws.length) {
    const draws = document.createElement("tbody");
    draws.className = "draws";
    const title = document.createElement("tr");
    const th = cell("th", "draws (a combo may have several)");
    th.colSpan = titles.length;
    th.scope = "rowgroup";
    th.className = "group";
    title.append(th);
    draws.append(title);
    for (const row of result.draws) draws.append(classRow(row, result, scales));
    table.append(draws);
  }
}
