import type { WebAddress } from './webAddress';

/** Addresses that `readWebAddress` must read as the URL parser does, plain ones and others. */
export const webAddressCases: readonly string[] = [
  'https://shop.example/p/1?bd_vid=1',
  'HTTPS://M.Baidu.COM/s?wd=x&&MSCLKID=abc&msclkid',
  'http://a-b.example/x/y.html?q=1=2&=v&n=#frag?bd_vid=2',
  'https://www.bing.com?bd_vid=1&msclkid=2',
  'https://www.bing.com#top',
  'https://shop.example/%E4%B8%AD?bd_vid=%41',
  'https://shop.example/?bd_vid=a+b&qhclickid=+',
  'https://www.so.com./s',
  'https://user:secret@www.baidu.com/',
  'https://www.baidu.com:8443/?bd_vid=1',
  'https://www.baidu.com:99999/',
  'http://127.0.0.1/?bd_vid=1',
  'http://0x7f.1/?bd_vid=1',
  'http://shop.999/?bd_vid=1',
  'https://xn--fiqs8s.example/?bd_vid=1',
  'https://-bad-.example/?bd_vid=1',
  'http:www.baidu.com/?bd_vid=1',
  'https://www.baidu.com\\evil.example/?bd_vid=1',
  'https://百度.com/?bd_vid=1',
  'https://shop.example/?bd_vid=中文',
  'https://shop.example/ ?bd_vid=1',
  'ftp://www.baidu.com/?bd_vid=1',
  'javascript:alert(1)//baidu.com',
  'https:///?bd_vid=1',
];

/** What the URL parser of the running engine makes of a text, for the rules' use. */
export function parsedByUrl(text: string): WebAddress | undefined {
  try {
    const url = new URL(text);
    if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.username || url.password) return undefined;
    return { host: url.hostname, parameters: [...url.searchParams] };
  } catch {
    return undefined;
  }
}
