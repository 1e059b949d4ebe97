import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type { Nutrients } from "./nutrients";
import type { Day, Entry, Food, Meal, Target } from "./types";

export interface FoodInput {
  name: string;
  brand: string | null;
  category: string | null;
  densityGPerMl: number | null;
  portions: { id?: string; label: string; grams: number }[];
  per100g: Nutrients | null;
  barcode?: string | null;
}

export type NewEntry =
  | {
      date: string;
      mealId: string;
      kind: "food";
      foodId: string;
      amount: number;
      unit: string;
      portionId: string | null;
    }
  | {
      date: string;
      mealId: string;
      kind: "quick";
      name: string | null;
      nutrition: Partial<Nutrients> & { kcal: number };
    };

/** The nutrition log's operations of the service API. */
export const nutritionApi = {
  day: typed<never, Day>("GET /api/nutrition/day"),
  entry: typed<never, Entry>("GET /api/nutrition/log/{entryId}"),
  recent: typed<
    never,
    { items: { kind: string; foodId: string | null; name: string | null; last: Entry }[] }
  >("GET /api/nutrition/recent"),
  history: typed<never, { days: { date: string; totals: Nutrients }[]; targets: Target[] }>(
    "GET /api/nutrition/history",
  ),
  log: typed<NewEntry | { restoreEntryId: string }, Entry>("POST /api/nutrition/log"),
  changeEntry: typed<Record<string, unknown>, Entry>("PATCH /api/nutrition/log/{entryId}"),
  removeEntry: typed<never, unknown>("DELETE /api/nutrition/log/{entryId}"),
  copyDay: typed<{ fromDate: string; toDate: string }, { copied: number }>(
    "POST /api/nutrition/log/copy",
  ),
  foods: typed<never, Page<Food>>("GET /api/nutrition/foods"),
  food: typed<never, Food>("GET /api/nutrition/foods/{foodId}"),
  createFood: typed<FoodInput, Food>("POST /api/nutrition/foods"),
  updateFood: typed<FoodInput, Food>("PUT /api/nutrition/foods/{foodId}"),
  deleteFood: typed<never, unknown>("DELETE /api/nutrition/foods/{foodId}"),
  barcode: typed<{ code: string }, Food>("POST /api/nutrition/barcodes"),
  meals: typed<never, { items: Meal[] }>("GET /api/nutrition/meals"),
  createMeal: typed<{ name: string }, Meal>("POST /api/nutrition/meals"),
  updateMeal: typed<{ name?: string; defaultTime?: string | null; position?: number }, Meal>(
    "PATCH /api/nutrition/meals/{mealId}",
  ),
  deleteMeal: typed<never, unknown>("DELETE /api/nutrition/meals/{mealId}"),
  targets: typed<never, { items: Target[] }>("GET /api/nutrition/targets"),
  saveTargets: typed<{ targets: Target[] }, { items: Target[] }>("PUT /api/nutrition/targets"),
};
