/** Fitness records as the service sends them. Weights are kilograms. */
export type Measure = "reps" | "duration";

export interface Exercise {
  id: string;
  accountId: string | null;
  name: string;
  measure: Measure;
  sourceId: string | null;
  category: string | null;
  target: string | null;
  muscleGroup: string | null;
  equipment: string | null;
  secondaryMuscles: string[];
  instructions: string[];
  imageUrl: string | null;
  gifUrl: string | null;
  mediaAttribution: string | null;
}

export interface PlanSet {
  id: string;
  position: number;
  repetitions: number | null;
  durationSeconds: number | null;
  weightKg: number | null;
  restSeconds: number;
}

export interface Plan {
  id: string;
  name: string;
  notes: string;
  exercises: { id: string; position: number; exercise: Exercise; sets: PlanSet[] }[];
  createdAt: string;
  updatedAt: string;
}

export interface SetInput {
  repetitions?: number;
  durationSeconds?: number;
  weightKg?: number;
  restSeconds: number;
}

export interface PlanInput {
  name?: string;
  notes?: string;
  exercises?: { exerciseId: string; sets: SetInput[] }[];
}

export interface Done {
  repetitions: number | null;
  durationSeconds: number | null;
  weightKg: number | null;
}

export interface SetLog extends Done {
  id: string;
  setNumber: number;
  targetRepetitions: number | null;
  targetDurationSeconds: number | null;
  targetWeightKg: number | null;
  restSeconds: number;
  completed: boolean;
  completedAt: string | null;
  /** The same exercise's set of this number in the latest earlier finished workout. */
  previous?: Done | null;
}

export interface WorkoutExercise {
  id: string;
  position: number;
  exercise: Exercise;
  logs: SetLog[];
}

export interface Workout {
  id: string;
  planId: string | null;
  planName?: string | null;
  name: string;
  notes: string;
  startedAt: string;
  finishedAt: string | null;
  exercises: WorkoutExercise[];
  nextSet: { setLogId: string } | null;
  setCount: number;
  completedSetCount: number;
  volumeKg: number;
}

export interface WorkoutSummary {
  id: string;
  name: string;
  planId: string | null;
  planName: string | null;
  startedAt: string;
  finishedAt: string | null;
  setCount: number;
  plannedSetCount: number;
  volumeKg: number;
}

export interface PersonalRecord {
  exerciseId: string;
  exerciseName: string;
  bestWeightKg: number | null;
  bestReps: number | null;
  bestDurationSeconds: number | null;
  bestEstimatedOneRepMaxKg?: number | null;
}

export interface Stats {
  workoutsLast7Days: number;
  workoutsLast30Days: number;
  totalVolumeKgLast30Days: number;
  activeDaysLast30: number;
  personalRecords: PersonalRecord[];
}

export interface Filters {
  categories: string[];
  equipment: string[];
  muscles: string[];
}

export interface LogSetInput {
  exerciseId: string;
  setLogId?: string;
  repetitions?: number;
  durationSeconds?: number;
  weightKg?: number;
}
