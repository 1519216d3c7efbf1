// Addresses of the outside services that the interface links to, as settings of the build. The
// maker's site address that the window's shell names (the build setting RACKWARD_SITE_URL) wins over
// makerSiteUrl; the backend builds its own search links from RACKWARD_SEARCH_URL, which should name
// the same engine as webSearchUrl.

export const settings = Object.freeze({
  /** Search page of the general web search engine; the query goes in `q`. */
  webSearchUrl: "https://www.google.com/search",
  /** Base address of the favicon service that serves "/s2/favicons?domain=...&sz=64". */
  faviconServiceUrl: "https://www.google.com",
  /** Domain of the Plugin Boutique store, whose search links are replaced by web searches. */
  storeDomain: "pluginboutique.com",
  /** Base address of the maker's web site, used when the window's shell names none. */
  makerSiteUrl: "https://rackward.app",
  /** The address that the footer's support button writes to. */
  supportEmail: "support@rackward.app",
});
