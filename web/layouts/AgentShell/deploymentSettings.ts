/**
 * Deployment settings of the back office and the vendor, fixed when the client is built
 * (see web/.env). Each reader trims and drops what cannot be used, so a missing setting turns
 * its entry into a clear error instead of a broken address.
 */

const setting = (value: string | undefined) => (value ?? '').trim();
const withoutTrailingSlash = (value: string) => value.replace(/\/+$/, '');
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** The merchant back office: its "/auth/sso" and "/auth/login" pages are opened from the client. */
export function backOfficeBaseUrl(): string {
  return withoutTrailingSlash(setting(import.meta.env.VITE_ONDARO_BACK_OFFICE_URL));
}

/** The vendor's consult page for this site, embedded in the support inbox; "" when not set up. */
export function vendorConsultPageUrl(): string {
  const base = withoutTrailingSlash(setting(import.meta.env.VITE_ONDARO_VENDOR_CONSULT_URL));
  const accessId = setting(import.meta.env.VITE_ONDARO_VENDOR_SITE_ACCESS_ID);
  if (!base || !UUID.test(accessId)) return '';
  const query = new URLSearchParams({ accessId: `site-${accessId}`, channel: 'fixed_link', display: 'workbench' });
  return `${base}/consult.html?${query.toString()}`;
}

export interface VendorContacts {
  companyName: string;
  phone: string;
  email: string;
  website: string;
}

/** The vendor's contact details shown in the support inbox. */
export function vendorContacts(): VendorContacts {
  return {
    companyName: setting(import.meta.env.VITE_ONDARO_VENDOR_COMPANY_NAME),
    phone: setting(import.meta.env.VITE_ONDARO_VENDOR_PHONE),
    email: setting(import.meta.env.VITE_ONDARO_VENDOR_EMAIL),
    website: setting(import.meta.env.VITE_ONDARO_VENDOR_WEBSITE),
  };
}

/** Where a browser user gets the desktop program. */
export function desktopDownloadUrl(): string {
  return setting(import.meta.env.VITE_ONDARO_DESKTOP_DOWNLOAD_URL);
}
