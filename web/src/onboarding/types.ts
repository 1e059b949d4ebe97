export interface QuestionOption {
  value: string;
  label: string;
}

export interface Question {
  id: string;
  kind: string;
  title: string;
  description: string;
  default: unknown;
  requires?: string;
  unit?: string;
  options?: QuestionOption[];
  min?: number;
  max?: number;
}

export interface Step {
  title: string;
  description: string;
  questions: Question[];
}

export interface Questionnaire {
  completed: boolean;
  questionnaire: { steps: Step[] };
}

export interface StarterItem {
  kind: string;
  name: string;
  detail?: string;
}

export type Answers = Record<string, unknown>;
