declare const __APP_VERSION__: string;
declare const __SERVICE_ORIGIN__: string;
declare const __PUBLIC_SITE__: string;
