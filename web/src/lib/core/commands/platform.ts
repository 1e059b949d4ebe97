/** Which modifier rules apply: Apple systems ("mac") or everything else ("other"). */
export type Platform = "mac" | "other";

/** The platform of this device, decided once from the user agent's platform hint. */
export function detectPlatform(): Platform {
  if (typeof navigator === "undefined") return "other";
  const hint =
    (navigator as Navigator & { userAgentData?: { platform?: string } }).userAgentData?.platform ??
    navigator.platform ??
    "";
  return /mac|iphone|ipad|ipod/i.test(hint) ? "mac" : "other";
}
