import type { Reply } from '../envelope';
import { notFound } from '../envelope';
import type { Router } from '../router';
import { avatarPicture, type AvatarKind } from '../avatarPicture';

/** Small stand-ins for the demo data's images, voice, video and files; the picture is big enough to see and point at. */
const PNG = avatarPicture('visitor', 3);
const svg = (letter: string, colour: string) =>
  Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="${colour}"/>` +
      `<text x="32" y="42" font-size="28" text-anchor="middle" fill="#fff">${letter}</text></svg>`,
  );

const ASSETS: Record<string, { type: string; body: Buffer }> = {
  'filter.png': { type: 'image/png', body: PNG },
  'avatar-chenmo.svg': { type: 'image/svg+xml', body: svg('陈', '#1677ff') },
  'question.mp3': { type: 'audio/mpeg', body: Buffer.alloc(0) },
  'install.mp4': { type: 'video/mp4', body: Buffer.alloc(0) },
  'manual.pdf': { type: 'application/pdf', body: Buffer.from('%PDF-1.4\n%%EOF\n') },
};

/** Default avatars are numbered; "001" and up, as the web client and the seed name them. */
function avatar(kind: AvatarKind, name: string, pattern: RegExp): Reply {
  const number = Number(pattern.exec(name)?.[1] ?? 0);
  return number > 0 ? asset('image/png', avatarPicture(kind, number)) : notFound('文件');
}

function asset(type: string, body: Buffer): Reply {
  return { status: 200, body, headers: { 'Content-Type': type, 'Cache-Control': 'max-age=3600' } };
}

export function demoAssetRoutes(router: Router): Router {
  return router
    .add('GET', '/uploads/demo/:name', ({ params }) => {
      const found = ASSETS[params.name ?? ''];
      return found ? asset(found.type, found.body) : notFound('文件');
    })
    .add('GET', '/uploads/system/default-avatars/:name', ({ params }) =>
      avatar('visitor', params.name ?? '', /^avatar-(\d{3})\.webp$/),
    )
    .add('GET', '/uploads/system/default-agent-avatars/:name', ({ params }) =>
      avatar('agent', params.name ?? '', /^agent-(\d{3})\.webp$/),
    );
}
