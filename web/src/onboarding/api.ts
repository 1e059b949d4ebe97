import { typed } from "../lib/core/api/operations";
import type { Answers, Questionnaire, StarterItem } from "./types";

export const onboardingApi = {
  state: typed<never, Questionnaire>("GET /api/onboarding"),
  preview: typed<{ answers: Answers }, { items: StarterItem[] }>("POST /api/onboarding/preview"),
  commit: typed<{ answers: Answers }, { created: StarterItem[]; skipped: StarterItem[] }>(
    "POST /api/onboarding",
  ),
};
