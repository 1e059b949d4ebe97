/** The brand mark: a rounded square holding a ring and a dot. */
export function BrandMark(props: { size?: number }) {
  const s = () => props.size ?? 28;
  return (
    <svg class="brand-mark" width={s()} height={s()} viewBox="0 0 64 64" aria-hidden="true">
      <rect width="64" height="64" rx="16" fill="var(--accent)" />
      <circle cx="30" cy="30" r="15" fill="none" stroke="#fff" stroke-width="7" />
      <circle cx="45" cy="45" r="6" fill="#fff" />
    </svg>
  );
}

export function Logo(props: { href?: string; word?: string; external?: boolean }) {
  return (
    <a class="logo" href={props.href ?? "/"} rel={props.external ? "external" : undefined}>
      <BrandMark />
      <span class="word-mark">{props.word ?? "Quorvantis"}</span>
    </a>
  );
}
