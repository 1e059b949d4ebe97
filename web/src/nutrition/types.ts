import type { Nutrients } from "./nutrients";

export interface Portion {
  id: string;
  label: string;
  grams: number;
}

export interface Food {
  id: string;
  name: string;
  brand: string | null;
  category: string | null;
  custom: boolean;
  per100g: Nutrients | null;
  nutritionTracked: boolean;
  portions: Portion[];
  densityGPerMl: number | null;
  barcode: string | null;
  attribution: string;
}

export interface Meal {
  id: string;
  name: string;
  defaultTime: string | null;
  position: number;
}

export interface Entry {
  id: string;
  date: string;
  mealId: string;
  name: string | null;
  kind: "food" | "recipe" | "quick";
  foodId: string | null;
  amount: number | null;
  unit: string | null;
  portionId: string | null;
  grams: number | null;
  servings: number | null;
  nutrition: Nutrients;
  untrackedCount: number;
}

export interface DayTarget {
  goalId: string;
  nutrientKey: string;
  consumed: number;
  min: number | null;
  max: number | null;
  unit: string;
}

export interface Day {
  date: string;
  totals: Nutrients;
  targets: DayTarget[];
  untrackedCount: number;
  loggedBefore: boolean;
  meals: { meal: Meal; entries: Entry[]; totals: Nutrients }[];
}

export interface Target {
  goalId?: string;
  nutrientKey: string;
  min: number | null;
  max: number | null;
}
