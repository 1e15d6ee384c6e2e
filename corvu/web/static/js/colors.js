// The colour scales the server sends (/api/health "scales"): anchors
// [[position, "#rrggbb"], ...] interpolated linearly, as the package does,
// and black or white text, whichever contrasts more.

function rgb(colour) {
  const value = parseInt(colour.slice(1), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

function hex(parts) {
  return "#" + parts.map((part) => Math.round(Math.max(0, Math.min(255, part))).toString(16).padStart(2, "0")).join("");
}

export function onScale(scale, value) {
  const clamped = Math.max(scale[0][0], Math.min(scale[scale.length - 1][0], value));
  for (let i = 1; i < scale.length; i++) {
    const [low, lowColour] = scale[i - 1];
    const [high, highColour] = scale[i];
    if (clamped <= high) {
      const t = (clamped - low) / (high - low);
      const [a, b] = [rgb(lowColour), rgb(highColour)];
      return hex(a.map((part, k) => part + (b[k] - part) * t));
    }
  }
  return scale[scale.length - 1][1];
}

function luminance(colour) {
  const [r, g, b] = rgb(colour).map((part) => {
    const c = part / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function textOn(colour) {
  const light = luminance(colour);
  return (light + 0.05) / 0.05 >= 1.05 / (light + 0.05) ? "#000000" : "#ffffff";
}

// Paints an element's background and text for a colour.
export function paint(element, colour) {
  element.style.backgroundColor = colour;
  element.style.color = textOn(colour);
}

// A legend strip: a gradient of the scale with labels under it.
export function legend(container, scale, labels) {
  container.replaceChildren();
  const bar = document.createElement("div");
  bar.className = "legend-bar";
  bar.style.backgroundImage = `linear-gradient(to right, ${scale.map(([p, c]) => `${c} ${p * 100}%`).join(", ")})`;
  const ticks = document.createElement("div");
  ticks.className = "legend-ticks";
  for (const label of labels) {
    const tick = document.createElement("span");
    tick.textContent = label;
    ticks.append(tick);
  }
  container.append(bar, ticks);
}
