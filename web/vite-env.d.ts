/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The project's own API base URL setting; wins over the generic one. */
  readonly VITE_ONDARO_API_BASE_URL?: string;
  /** The generic API base URL setting. */
  readonly VITE_API_BASE_URL?: string;
  /** The production API host, used when neither setting above is given. */
  readonly VITE_ONDARO_PRODUCTION_API_BASE_URL?: string;
  /** The merchant back office's base URL (its "/auth/sso" and "/auth/login" pages). */
  readonly VITE_ONDARO_BACK_OFFICE_URL?: string;
  /** The vendor's consult site; the client adds "/consult.html" and its query. */
  readonly VITE_ONDARO_VENDOR_CONSULT_URL?: string;
  /** The vendor consult site's access id, a UUID. */
  readonly VITE_ONDARO_VENDOR_SITE_ACCESS_ID?: string;
  /** Vendor contact details shown in the support inbox. */
  readonly VITE_ONDARO_VENDOR_COMPANY_NAME?: string;
  readonly VITE_ONDARO_VENDOR_PHONE?: string;
  readonly VITE_ONDARO_VENDOR_EMAIL?: string;
  readonly VITE_ONDARO_VENDOR_WEBSITE?: string;
  /** The desktop program's download page, linked from the browser only. */
  readonly VITE_ONDARO_DESKTOP_DOWNLOAD_URL?: string;
  /** "1" in the end-to-end test build only: adds the test hooks' routes. */
  readonly VITE_VELMORA_TEST_HOOKS?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
