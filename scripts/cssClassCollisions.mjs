// The build keeps CSS module class names as written, so every module class is global: a class
// that two sheets style as their own element gets whichever rule loaded last. This finds them.
//
// A class is the subject of a selector when it stands in the selector's last compound; the first
// class there is the element's own (its head), later ones qualify it (`.convItem.active`). A class
// only before a combinator is a context, and `:global(...)` names classes of other sheets; neither
// claims the class. Nor does a rule on the widget library's own classes (`ant-*`), written plain
// or global: they are antd's elements, which any sheet may dress in its own context.

const LIBRARY_PREFIX = 'ant-';

/** The index just past the balanced `(...)` group that opens at `open`. */
function groupEnd(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i += 1) {
    if (text[i] === '(') depth += 1;
    else if (text[i] === ')' && (depth -= 1) === 0) return i + 1;
  }
  return text.length;
}

/** The selector without strings, attribute tests and pseudo-class arguments (`:global(...)` whole). */
function bareSelector(selector) {
  const plain = selector.replace(/(['"])(?:\\.|(?!\1).)*\1/g, '""').replace(/\[[^\]]*\]/g, '[]');
  let out = '';
  for (let i = 0; i < plain.length; i += 1) {
    const call = /^:{1,2}([\w-]+)\(/.exec(plain.slice(i));
    if (!call) {
      out += plain[i];
      continue;
    }
    const end = groupEnd(plain, i + call[0].length - 1);
    if (call[1] !== 'global') out += `:${call[1]}()`;
    i = end - 1;
  }
  return out;
}

/** Splits at the top level of parentheses: the selectors of a list. */
function selectorList(prelude) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < prelude.length; i += 1) {
    if (prelude[i] === '(') depth += 1;
    else if (prelude[i] === ')') depth -= 1;
    else if (prelude[i] === ',' && depth === 0) {
      parts.push(prelude.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(prelude.slice(start));
  return parts.map((part) => part.trim()).filter(Boolean);
}

/** The classes of a selector's subject: its head and the classes that qualify it. */
export function subjectClasses(selector) {
  const compounds = bareSelector(selector)
    .split(/\s*[>+~]\s*|\s+/)
    .filter(Boolean);
  const subject = compounds.at(-1) ?? '';
  const names = [...subject.matchAll(/\.(-?[A-Za-z_][\w-]*)/g)].map((match) => match[1]);
  return { head: names[0], qualifiers: names.slice(1) };
}

/** Every rule's selector list in a sheet, at-rules' own preludes left out. */
function sheetSelectors(css) {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  return [...text.matchAll(/([^{};]+)\{/g)]
    .map((match) => match[1].trim())
    .filter((prelude) => prelude && !prelude.startsWith('@'))
    .flatMap(selectorList);
}

/**
 * The classes that two sheets style as their own element, each with the two sheets. `sheets` are
 * `{ file, css }`; a file not ending in `.module.css` is a global sheet, which may share classes
 * with other global sheets (they are written as one) but not with a module.
 */
export function classCollisions(sheets) {
  const heads = new Map();
  const qualified = new Map();
  const note = (map, name, file) => map.set(name, (map.get(name) ?? new Set()).add(file));
  for (const { file, css } of sheets) {
    for (const selector of sheetSelectors(css)) {
      const { head, qualifiers } = subjectClasses(selector);
      if (head) note(heads, head, file);
      for (const name of qualifiers) note(qualified, name, file);
    }
  }
  const isModule = (file) => file.endsWith('.module.css');
  const collisions = [];
  for (const [name, owners] of heads) {
    if (name.startsWith(LIBRARY_PREFIX)) continue;
    const others = new Set([...owners, ...(qualified.get(name) ?? [])]);
    const pair = [...owners].flatMap((owner) =>
      [...others]
        .filter((other) => other !== owner && (isModule(owner) || isModule(other)))
        .map((other) => [owner, other]),
    )[0];
    if (pair) collisions.push({ name, files: pair.sort() });
  }
  return collisions.sort((a, b) => a.name.localeCompare(b.name));
}
