// The document's elements by id, and texts made safe to stand in markup.

export function $(id) {
  return document.getElementById(id);
}

const markupEscapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function esc(v) {
  return String(v).replace(/[&<>"']/g, (c) => markupEscapes[c]);
}
