import { it } from 'vitest';
import { execSync } from 'node:child_process';
import { DesktopApp, useFreshProfile } from './support/desktopApp';

const profile = useFreshProfile();

it('probe', async () => {
  const app = await DesktopApp.start(profile);
  const page = await app.mainPage();
  page.on('console', (m) => console.log('CONSOLE', m.text()));
  for (const size of [1e6, 10e6]) {
    const t = await page.evaluate(async (n) => {
      const start = performance.now(); console.log('page start', Date.now());
      const out = await window.__NIMBREL_INTERNALS__!.invoke('x'.repeat(n)).then(
        () => 'ok',
        (e: unknown) => String(e).length,
      );
      return [out, performance.now() - start];
    }, size);
    console.log('name', size, t);
    const t2 = await page.evaluate(async (n) => {
      const start = performance.now(); console.log('page start', Date.now());
      const data = new Array(n).fill(255);
      const out = await window.__NIMBREL_INTERNALS__!.invoke('save_notice_sound', { kind: 'message', data }).then(
        () => 'ok',
        (e: unknown) => String(e).slice(0, 80),
      );
      return [out, performance.now() - start];
    }, size / 4);
    console.log('data', size, t2);
  }
  await app.stop();
  console.log(app.log.split('\n').filter((l) => l.includes('DBG invoke')).join('\n'));
  console.log(execSync(`cd ${profile.root} && find . | head -80`).toString());
}, 120_000);
