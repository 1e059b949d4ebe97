import { typed } from "../api/operations";

/** The account record as the service sends it. */
export interface Account {
  id: string;
  email: string;
  name: string;
  timezone: string | null;
  weekStartDay: number;
  permissions: string[];
  settings: Record<string, unknown>;
  createdAt: string;
}

export type Permission = "administer" | "manage_access";

export function hasPermission(
  account: Account | null | undefined,
  permission: Permission,
): boolean {
  return (
    !!account && Array.isArray(account.permissions) && account.permissions.includes(permission)
  );
}

export interface OnboardingState {
  completed: boolean;
  questionnaire: { steps: unknown[] };
}

export const iamApi = {
  me: typed<never, Account | null>("GET /api/iam/me"),
  magicLink: typed<{ email: string; timezone: string; weekStartDay: number }, unknown>(
    "POST /api/iam/magic-link",
  ),
  verify: typed<{ token: string; confirm?: boolean }, { account: Account; welcomePath?: string }>(
    "POST /api/iam/verify",
  ),
  signOut: typed<never, unknown>("POST /api/iam/sign-out"),
  desktopCodes: typed<{ challenge: string }, { code: string }>("POST /api/iam/desktop/codes"),
  desktopToken: typed<
    { code: string; codeVerifier: string; deviceName: string },
    { token: string }
  >("POST /api/iam/desktop/token"),
  onboarding: typed<never, OnboardingState>("GET /api/onboarding"),
};

export interface AccountUpdate {
  name?: string;
  timezone?: string;
  weekStartDay?: number;
  settings?: Record<string, unknown>;
}

export const accountApi = {
  get: typed<never, { account: Account }>("GET /api/account"),
  update: typed<AccountUpdate, { account: Account }>("PATCH /api/account"),
  remove: typed<{ confirmEmail: string }, unknown>("DELETE /api/account"),
};
