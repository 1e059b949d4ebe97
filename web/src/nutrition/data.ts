import { mutation, query } from "../lib/core/cache";
import { nutritionApi, type FoodInput, type NewEntry } from "./api";
import type { Target } from "./types";

/** The nutrition area's query keys. */
export const nutritionKeys = {
  day: "nutrition:day",
  entry: "nutrition:entry",
  recent: "nutrition:recent",
  history: "nutrition:history",
  foods: "nutrition:foods",
  foodDetail: "nutrition:food-detail",
  meals: "nutrition:meals",
  batches: "nutrition:batches",
  plan: "nutrition:plan",
  shopping: "nutrition:shopping",
  recipes: "nutrition:recipes",
  recipeDetail: "nutrition:recipe-detail",
  targets: "nutrition:targets",
} as const;

const goalKeys = [
  "goals:list",
  "goals:goal",
  "goals:series",
  "schedule:today",
  "schedule:occurrences",
];
/** What a change to the log refreshes. */
export const logKeys = [
  nutritionKeys.day,
  nutritionKeys.entry,
  nutritionKeys.recent,
  nutritionKeys.history,
  nutritionKeys.batches,
  nutritionKeys.plan,
  nutritionKeys.shopping,
  ...goalKeys,
];
/** What a change to a food refreshes. */
export const foodKeys = [
  nutritionKeys.recipes,
  nutritionKeys.recipeDetail,
  nutritionKeys.foods,
  nutritionKeys.foodDetail,
  nutritionKeys.day,
  nutritionKeys.plan,
  nutritionKeys.shopping,
];
const mealKeys = [nutritionKeys.meals, nutritionKeys.day, nutritionKeys.plan];

export const nutritionDay = query(
  (date: string) => nutritionApi.day({ query: { date } }),
  nutritionKeys.day,
);
export const entryById = query(
  (entryId: string) => nutritionApi.entry({ path: { entryId } }),
  nutritionKeys.entry,
);
export const recentItems = query(
  async () => (await nutritionApi.recent({})).items,
  nutritionKeys.recent,
);
export const nutritionHistory = query(
  (from: string, to: string) => nutritionApi.history({ query: { from, to } }),
  nutritionKeys.history,
);
export const searchFoods = query(
  (q: string, limit: number) => nutritionApi.foods({ query: { q, limit } }),
  nutritionKeys.foods,
);
export const ownFoods = query(
  (untracked: boolean, cursor?: string) =>
    nutritionApi.foods({ query: untracked ? { untracked: true, cursor } : { cursor } }),
  nutritionKeys.foods,
);
export const foodById = query(
  (foodId: string) => nutritionApi.food({ path: { foodId } }),
  nutritionKeys.foodDetail,
);
export const mealsList = query(
  async () => (await nutritionApi.meals({})).items,
  nutritionKeys.meals,
);
export const targetsList = query(
  async () => (await nutritionApi.targets({})).items,
  nutritionKeys.targets,
);

export const logEntry = mutation((e: NewEntry) => nutritionApi.log({ body: e }), logKeys);
export const restoreEntry = mutation(
  (restoreEntryId: string) => nutritionApi.log({ body: { restoreEntryId } }),
  logKeys,
);
export const changeEntry = mutation(
  (entryId: string, body: Record<string, unknown>) =>
    nutritionApi.changeEntry({ path: { entryId }, body }),
  logKeys,
);
export const removeEntry = mutation(
  (entryId: string) => nutritionApi.removeEntry({ path: { entryId } }),
  logKeys,
);
export const copyDay = mutation(
  (fromDate: string, toDate: string) => nutritionApi.copyDay({ body: { fromDate, toDate } }),
  logKeys,
);
export const createFood = mutation(
  (f: FoodInput) => nutritionApi.createFood({ body: f }),
  [nutritionKeys.foods],
);
export const updateFood = mutation(
  (foodId: string, f: FoodInput) => nutritionApi.updateFood({ path: { foodId }, body: f }),
  [...foodKeys, ...logKeys],
);
export const deleteFood = mutation(
  (foodId: string) => nutritionApi.deleteFood({ path: { foodId } }),
  foodKeys,
);
export const findBarcode = mutation(
  (code: string) => nutritionApi.barcode({ body: { code } }),
  [nutritionKeys.foods],
);
export const createMeal = mutation(
  (name: string) => nutritionApi.createMeal({ body: { name } }),
  mealKeys,
);
export const updateMeal = mutation(
  (mealId: string, body: { name?: string; defaultTime?: string | null; position?: number }) =>
    nutritionApi.updateMeal({ path: { mealId }, body }),
  mealKeys,
);
export const deleteMeal = mutation(
  (mealId: string) => nutritionApi.deleteMeal({ path: { mealId } }),
  mealKeys,
);
export const saveTargets = mutation(
  (targets: Target[]) => nutritionApi.saveTargets({ body: { targets } }),
  [nutritionKeys.targets, nutritionKeys.day, nutritionKeys.history, ...goalKeys],
);
