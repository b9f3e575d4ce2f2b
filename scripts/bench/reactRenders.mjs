// React's commit hook (what its developer tools use), for the benchmarks: given to the page before
// any of its scripts, it counts, while window.__renders is set (a Map), the components each commit
// mounted or drew again with new props or state (with the profiling build, the time of their own
// renders), for those drawn with new props which props changed (window.__changedProps, a Map), and
// pushes onto window.__commits (an array) each commit's count and its most drawn components.
export const RENDER_HOOK = `(() => {
  const seen = new WeakMap();
  let commit = 0;
  const nameOf = (type) => typeof type === 'function' ? type.displayName || type.name || '(anonymous)'
    : type && (type.displayName || nameOf(type.render) || nameOf(type.type));
  // An anonymous component goes by the nearest named one above it.
  const walk = (fiber, counts, owner = '') => {
    for (let at = fiber; at; at = at.sibling) {
      // A memo with its own comparison (tag 14) takes new props even where it bails out: its inner
      // component's fiber tells whether it drew.
      const component = typeof at.type === 'function' || (at.type && typeof at.type === 'object');
      const typeName = component && at.tag !== 14 ? nameOf(at.type) : undefined;
      const name = typeName === '(anonymous)' ? '(anonymous in ' + owner + ')' : typeName;
      if (name) {
        // A fiber and its alternate take turns as the drawn one: the later record of the two is the last draw.
        const own = seen.get(at);
        const other = at.alternate && seen.get(at.alternate);
        const before = own && other ? (own[2] > other[2] ? own : other) : (own ?? other);
        const kind = !before ? 'mounted' : before[0] !== at.memoizedProps || before[1] !== at.memoizedState ? 'drawn' : '';
        if (kind === 'drawn' && window.__renders && before[0] !== at.memoizedProps) noteChangedProps(name, before[0], at.memoizedProps);
        if (kind) {
          const entry = counts.get(name) ?? { mounted: 0, drawn: 0, ms: 0 };
          entry[kind] += 1;
          // The profiling build's time of the component's own render (its children's not included).
          entry.ms += at.selfBaseDuration ?? 0;
          counts.set(name, entry);
        }
        seen.set(at, [at.memoizedProps, at.memoizedState, commit]);
      }
      walk(at.child, counts, typeName && typeName !== '(anonymous)' ? typeName : owner);
    }
  };
  const noteChangedProps = (name, before, after) => {
    const keys = new Set([...Object.keys(before ?? {}), ...Object.keys(after ?? {})]);
    const changed = [...keys].filter((key) => !Object.is(before?.[key], after?.[key]));
    const key = name + ': ' + (changed.join(', ') || '(a new props object alike)');
    window.__changedProps.set(key, (window.__changedProps.get(key) ?? 0) + 1);
  };
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true, renderers: new Map(), isDisabled: false,
    inject: () => 1, checkDCE: () => undefined, onCommitFiberUnmount: () => undefined, onPostCommitFiberRoot: () => undefined,
    onCommitFiberRoot: (_id, root) => {
      commit += 1;
      const counts = new Map();
      walk(root.current, counts);
      if (!window.__renders) return;
      const top = [...counts].map(([name, entry]) => [name, entry.mounted + entry.drawn]).sort((a, b) => b[1] - a[1]);
      window.__commits.push({ drawn: top.reduce((sum, [, count]) => sum + count, 0), top: top.slice(0, 8) });
      for (const [name, entry] of counts) {
        const total = window.__renders.get(name) ?? { mounted: 0, drawn: 0, ms: 0 };
        total.mounted += entry.mounted;
        total.drawn += entry.drawn;
        total.ms += entry.ms;
        window.__renders.set(name, total);
      }
    },
  };
})();`;
