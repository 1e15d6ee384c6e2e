// Calls to the server's JSON API. Long calculations are read as Server-Sent
// Events over fetch, so aborting the fetch closes the connection, and the
// server stops the engine.

export class ApiError extends Error {
  constructor(status, detail) {
    super(detail);
    this.status = status;
  }
}

async function detailOf(response) {
  try {
    const body = await response.json();
    return typeof body.detail === "string" ? body.detail : JSON.stringify(body.detail);
  } catch {
    return `${response.status} ${response.statusText}`;
  }
}

export async function getJson(path, options = {}) {
  const response = await fetch(path, { headers: { accept: "application/json" }, ...options });
  if (!response.ok) throw new ApiError(response.status, await detailOf(response));
  return response.json();
}

export async function postJson(path, body, signal) {
  const response = await fetch(path, {
    method: "POST",
    headers: { "content-type": "application/json", accept: "application/json" },
    body: JSON.stringify(body),
    signal,
  });
  if (!response.ok) throw new ApiError(response.status, await detailOf(response));
  return response.json();
}

// POSTs a calculation and reads its events: onProgress({done, total, running})
// now and then; resolves with the result, rejects with an ApiError.
export async function calculate(path, body, { signal, onProgress }) {
  const response = await fetch(path, {
    method: "POST",
    headers: { "content-type": "application/json", accept: "text/event-stream" },
    body: JSON.stringify(body),
    signal,
  });
  if (!response.ok) throw new ApiError(response.status, await detailOf(response));
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  let buffer = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done) throw new ApiError(0, "the server closed the connection before answering");
    buffer += value;
    let end;
    while ((end = buffer.indexOf("\n\n")) >= 0) {
      const block = buffer.slice(0, end);
      buffer = buffer.slice(end + 2);
      const name = /^event: (.*)$/m.exec(block)?.[1];
      const data = JSON.parse(/^data: (.*)$/m.exec(block)?.[1] ?? "null");
      if (name === "progress") onProgress?.(data);
      else if (name === "result") return data;
      else if (name === "error") throw new ApiError(data.status, data.detail);
    }
  }
}
