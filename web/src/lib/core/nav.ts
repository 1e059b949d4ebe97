/** The main navigation: thirteen entries in their default order. */
export interface NavEntry {
  link: string;
  label: string;
  icon: string;
  description: string;
  goKey: string;
}

export const navEntries: readonly NavEntry[] = [
  { link: "/", label: "Dashboard", icon: "home", description: "Today at a glance.", goKey: "h" },
  {
    link: "/chats",
    label: "Chats",
    icon: "chats",
    description: "Ask an assistant that can act inside Quorvantis.",
    goKey: "c",
  },
  {
    link: "/projects",
    label: "Projects",
    icon: "projects",
    description: "Track the work you're building.",
    goKey: "p",
  },
  {
    link: "/notes",
    label: "Notes",
    icon: "notes",
    description: "Write things down in markdown.",
    goKey: "n",
  },
  {
    link: "/files",
    label: "Files",
    icon: "files",
    description: "Keep your PDFs, documents and slides in one place.",
    goKey: "i",
  },
  {
    link: "/diagrams",
    label: "Diagrams",
    icon: "diagrams",
    description: "Sketch diagrams on an infinite canvas.",
    goKey: "d",
  },
  {
    link: "/schedule",
    label: "Schedule",
    icon: "schedule",
    description: "Recurring plans and your week.",
    goKey: "s",
  },
  {
    link: "/fitness",
    label: "Fitness",
    icon: "fitness",
    description: "Plan and run workouts.",
    goKey: "w",
  },
  {
    link: "/nutrition",
    label: "Nutrition",
    icon: "nutrition",
    description: "Log what you eat, keep recipes and plan the week.",
    goKey: "e",
  },
  {
    link: "/metrics",
    label: "Metrics",
    icon: "metrics",
    description: "Log numbers and watch the trends.",
    goKey: "m",
  },
  {
    link: "/goals",
    label: "Goals",
    icon: "goals",
    description: "Set targets and measure progress.",
    goKey: "g",
  },
  {
    link: "/flashcards",
    label: "Flashcards",
    icon: "flashcards",
    description: "Review what you want to remember.",
    goKey: "f",
  },
  {
    link: "/timers",
    label: "Timers",
    icon: "timer",
    description: "Time focused work.",
    goKey: "t",
  },
];

const extraSections: { link: string; label: string }[] = [
  { link: "/account", label: "Account" },
  { link: "/admin", label: "Admin" },
  { link: "/docs", label: "Documentation" },
  { link: "/vote", label: "Vote" },
  { link: "/feedback", label: "Feedback" },
];

/** The section title of a path: the entry whose link equals it or is a prefix followed by "/". */
export function sectionTitle(path: string): string | undefined {
  const p = path.toLowerCase();
  for (const e of [...navEntries, ...extraSections]) {
    if (e.link === "/") {
      if (p === "/") return e.label;
      continue;
    }
    if (p === e.link || p.startsWith(`${e.link}/`)) return e.label;
  }
  return undefined;
}

/** Dashboard first; then the links of `order`, in that order; then the rest in default order. */
export function displayedOrder(order: readonly unknown[] | undefined): NavEntry[] {
  const [dashboard, ...rest] = navEntries;
  const out: NavEntry[] = [dashboard];
  const seen = new Set<string>(["/"]);
  for (const link of order ?? []) {
    const e = rest.find((x) => x.link === link);
    if (e && !seen.has(e.link)) {
      out.push(e);
      seen.add(e.link);
    }
  }
  for (const e of rest) if (!seen.has(e.link)) out.push(e);
  return out;
}

/** The entries not hidden, Dashboard always included, in the displayed order. */
export function visibleEntries(
  order: readonly unknown[] | undefined,
  hidden: readonly unknown[] | undefined,
): NavEntry[] {
  const h = new Set(hidden ?? []);
  return displayedOrder(order).filter((e) => e.link === "/" || !h.has(e.link));
}
