import { describe, expect, it } from 'vitest';
import { classCollisions } from './cssClassCollisions.mjs';

const found = (...sheets) => classCollisions(sheets.map(([file, css]) => ({ file, css })));

describe('classCollisions', () => {
  it.each([
    ['the same class in two modules', '.headerMain { gap: 4px; }', '.headerMain { gap: 2px; }'],
    ['a rule inside a media query', '.note { color: red; }', '@media (max-width: 719px) { .note { margin: 0; } }'],
    ['one of a selector list', '.hint { color: red; }', '.intro,\n.hint { margin: 0; }'],
    ['a subject behind a context', '.virtualRow { top: 0; }', '.messageView > .virtualRow { padding: 6px 0; }'],
    ['a subject behind a global context', '.card { padding: 8px; }', ":global([data-agent-style='corvane']) .card {}"],
    ['a subject with a state', '.frame { border: 0; }', '.frame:focus-within, .frame::before { outline: 0; }'],
    ['a plain rule reaching a qualified one', '.deviceMark.online { color: green; }', '.online { color: grey; }'],
  ])('catches %s', (_, first, second) => {
    expect(found(['a/First.module.css', first], ['b/Second.module.css', second])).toEqual([
      { name: expect.any(String), files: ['a/First.module.css', 'b/Second.module.css'] },
    ]);
  });

  it('catches a module claiming a class that a global sheet styles', () => {
    const sheets = [
      ['core/widgets.css', '.pageHeader { display: flex; }'],
      ['pages/Customers.module.css', '.customersPage .pageHeader { flex-wrap: wrap; }'],
    ];
    expect(found(...sheets)).toEqual([{ name: 'pageHeader', files: sheets.map(([file]) => file) }]);
  });

  it.each([
    ['a context', '.shellTitleBarLayout { gap: 0; }', '.shellTitleBarLayout .shellRail { top: 48px; }'],
    ['a global class', '.pageHeaderExtra { gap: 8px; }', '.reportsPage :global(.pageHeaderExtra) > * { flex: 1; }'],
    [
      'a class inside a pseudo-class',
      '.frameDisabled { opacity: 0.5; }',
      '.toolbar:not(.frameDisabled) { opacity: 1; }',
    ],
    ['a class named in an attribute test', '.pdf { color: red; }', "a[href$='.pdf'] { color: blue; }"],
    ['a state qualifying two elements', '.convIcon.online { color: green; }', '.deviceMark.online { color: green; }'],
    ['the widget library', '.railBadge .ant-badge-count { top: 0; }', '.topIconButton .ant-badge-count { top: 2px; }'],
    ['a commented-out rule', '.time { color: red; }', '/* .time { color: blue; } */ .messageTime { color: blue; }'],
  ])('lets %s through', (_, first, second) => {
    expect(found(['a/First.module.css', first], ['b/Second.module.css', second])).toEqual([]);
  });

  it('lets global sheets share a class, and one module style it twice', () => {
    const sheets = [
      ['global.css', '.body { margin: 0; }'],
      ['core/widgets.css', '.body { padding: 16px; }'],
      ['pages/List.module.css', '.row { top: 0; }\n.list > .row { padding: 0; }'],
    ];
    expect(found(...sheets)).toEqual([]);
  });
});
