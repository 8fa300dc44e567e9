// The page's mutable state: the interface language and the last plan shown.
export let lang = 'tr';
export let result = null;

export function setLang(code) {
  lang = code;
}

export function setResult(plan) {
  result = plan;
}
