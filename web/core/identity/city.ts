export const ProvinceNames: readonly string[] = [
  '内蒙古',
  '黑龙江',
  '河北',
  '山西',
  '辽宁',
  '吉林',
  '江苏',
  '浙江',
  '安徽',
  '福建',
  '江西',
  '山东',
  '河南',
  '湖北',
  '湖南',
  '广东',
  '广西',
  '海南',
  '四川',
  '贵州',
  '云南',
  '西藏',
  '陕西',
  '甘肃',
  '青海',
  '宁夏',
  '新疆',
  '台湾',
];

const MUNICIPALITIES = ['北京', '上海', '天津', '重庆'];
/** A municipality named twice: 北京北京, 北京市北京. */
const REPEATED_MUNICIPALITY = MUNICIPALITIES.map((city) => new RegExp(`^${city}市?(?=${city})`));
const SEPARATORS = /[\s,，/\\|｜>＞·]+/;
const NO_CITY = new Set(['本地', '局域网', '中国', '大陆', '-', '—']);

/** Reduces a location text to the city a visitor is shown with, or the empty text. */
export function cleanCityName(value: unknown): string {
  if (typeof value !== 'string') return '';
  let text = value.trim().replace(/^(中国大陆|中国)/, '');
  text = text.split(SEPARATORS).filter(Boolean).pop() ?? '';
  if (ProvinceNames.includes(text)) return '';
  text = text.replace(/^.*?(省|自治区)/, '');
  const province = ProvinceNames.find((name) => text.startsWith(name) && text.length > name.length);
  if (province && text.slice(province.length) !== '市') text = text.slice(province.length);
  const repeated = REPEATED_MUNICIPALITY.find((pattern) => pattern.test(text));
  if (repeated) text = text.replace(repeated, '');
  text = text.replace(/(特别行政区|市|地区)$/, '').trim();
  if (text.startsWith('未知') || NO_CITY.has(text)) return '';
  return text;
}

type AnyRecord = Record<string, unknown>;

const CITY_FIELDS: ((record: AnyRecord) => unknown)[] = [
  (r) => r.visitorDisplayCity,
  (r) => r.visitorCity,
  (r) => r.visitor_city,
  (r) => (r.visitor !== null && typeof r.visitor === 'object' ? (r.visitor as AnyRecord).city : undefined),
  (r) => r.city,
  (r) => r.cityName,
  (r) => r.city_name,
];

/** The first usable city of a record. */
export function visitorCity(record: unknown): string {
  if (record === null || typeof record !== 'object') return '';
  for (const read of CITY_FIELDS) {
    const city = cleanCityName(read(record as AnyRecord));
    if (city) return city;
  }
  return '';
}
