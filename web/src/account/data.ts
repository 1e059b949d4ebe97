import { accountApi, type Account, type AccountUpdate } from "../lib/core/auth/account";
import { markSignedOut } from "../lib/core/auth/accountSwitch";
import { leavePage } from "../lib/core/auth/leavePage";
import { forgetSessionToken } from "../lib/core/api/token";
import { mutation, query } from "../lib/core/cache";
import { isDesktop } from "../lib/core/runtime";

/** The account area's queries and mutations. */
export const accountOverview = query(async (): Promise<Account> => {
  const answer = await accountApi.get();
  return answer.account;
}, "account:overview");

/** A change of time zone or week start affects every date-dependent view. */
export const updateAccount = mutation(
  async (change: AccountUpdate): Promise<Account> =>
    (await accountApi.update({ body: change })).account,
  (_result, [change]) =>
    change.timezone !== undefined || change.weekStartDay !== undefined
      ? ["*"]
      : ["auth:guard", "auth:guest", "account:overview"],
);

/** Deletes the account after the typed address matched, then leaves this device signed out. */
export async function deleteAccount(confirmEmail: string): Promise<never> {
  await accountApi.remove({ body: { confirmEmail } });
  if (isDesktop) await forgetSessionToken();
  markSignedOut();
  return leavePage(isDesktop ? "/login" : __PUBLIC_SITE__);
}

/** The delete form accepts the address only when it matches the account's, ignoring case. */
export function confirmsEmail(typed: string, accountEmail: string): boolean {
  return typed.trim().toLowerCase() === accountEmail.toLowerCase();
}
