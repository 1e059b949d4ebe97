const grouped = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

/** At most 2 decimals with grouping: "1,234.5". */
export function formatChartNumber(value: number): string {
  return grouped.format(Object.is(value, -0) ? 0 : value);
}
