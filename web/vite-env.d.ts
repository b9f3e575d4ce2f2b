/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The project's own API base URL setting; wins over the generic one. */
  readonly VITE_ONDARO_API_BASE_URL?: string;
  /** The generic API base URL setting. */
  readonly VITE_API_BASE_URL?: string;
  /** The production API host, used when neither setting above is given. */
  readonly VITE_ONDARO_PRODUCTION_API_BASE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
