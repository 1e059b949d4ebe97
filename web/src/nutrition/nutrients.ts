/** Amounts of nutrition: the eight fields every record has, plus `other`. */
export interface Nutrients {
  kcal: number;
  fatG: number;
  satFatG: number;
  carbsG: number;
  fiberG: number;
  sugarG: number;
  proteinG: number;
  sodiumMg: number;
  other?: Record<string, number>;
}

export type NutrientField = Exclude<keyof Nutrients, "other">;

export interface NutrientInfo {
  key: string;
  field?: NutrientField;
  name: string;
  unit: string;
}

/** The eight, in their order. */
export const MAIN_NUTRIENTS: NutrientInfo[] = [
  { key: "kcal", field: "kcal", name: "Calories", unit: "kcal" },
  { key: "fat", field: "fatG", name: "Fat", unit: "g" },
  { key: "sat_fat", field: "satFatG", name: "Saturated fat", unit: "g" },
  { key: "carbs", field: "carbsG", name: "Carbs", unit: "g" },
  { key: "fiber", field: "fiberG", name: "Fiber", unit: "g" },
  { key: "sugar", field: "sugarG", name: "Sugar", unit: "g" },
  { key: "protein", field: "proteinG", name: "Protein", unit: "g" },
  { key: "sodium", field: "sodiumMg", name: "Sodium", unit: "mg" },
];

export const OTHER_NUTRIENTS: NutrientInfo[] = [
  { key: "added_sugar", name: "Added sugars", unit: "g" },
  { key: "trans_fat", name: "Trans fat", unit: "g" },
  { key: "cholesterol", name: "Cholesterol", unit: "mg" },
  { key: "potassium", name: "Potassium", unit: "mg" },
  { key: "calcium", name: "Calcium", unit: "mg" },
  { key: "iron", name: "Iron", unit: "mg" },
  { key: "magnesium", name: "Magnesium", unit: "mg" },
  { key: "zinc", name: "Zinc", unit: "mg" },
  { key: "vitamin_a", name: "Vitamin A", unit: "µg" },
  { key: "vitamin_c", name: "Vitamin C", unit: "mg" },
  { key: "vitamin_d", name: "Vitamin D", unit: "µg" },
  { key: "vitamin_b12", name: "Vitamin B12", unit: "µg" },
  { key: "folate", name: "Folate", unit: "µg" },
];

/** A key's name and unit; an unknown key reads as "Food" with no unit. */
export function nutrientInfo(key: string): NutrientInfo {
  return (
    MAIN_NUTRIENTS.find((n) => n.key === key) ??
    OTHER_NUTRIENTS.find((n) => n.key === key) ?? { key, name: "Food", unit: "" }
  );
}

export function valueOf(n: Nutrients, key: string): number {
  const info = nutrientInfo(key);
  return info.field ? n[info.field] : (n.other?.[key] ?? 0);
}

export function zeroNutrients(): Nutrients {
  return {
    kcal: 0,
    fatG: 0,
    satFatG: 0,
    carbsG: 0,
    fiberG: 0,
    sugarG: 0,
    proteinG: 0,
    sodiumMg: 0,
  };
}

/** Nutrition for a number of grams: per 100 g × grams / 100, field by field. */
export function scaled(per100g: Nutrients, grams: number): Nutrients {
  const out = zeroNutrients();
  for (const n of MAIN_NUTRIENTS) out[n.field!] = (per100g[n.field!] ?? 0) * (grams / 100);
  if (per100g.other) {
    out.other = Object.fromEntries(
      Object.entries(per100g.other).map(([k, v]) => [k, (v * grams) / 100]),
    );
  }
  return out;
}
