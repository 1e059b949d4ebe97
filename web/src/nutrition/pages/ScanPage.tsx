import { A, useNavigate } from "@solidjs/router";
import { createSignal, Show } from "solid-js";
import { ApiRequestError, displayMessage } from "../../lib/core/api/errors";
import { checkedBarcode } from "../barcode";
import { findBarcode } from "../data";
import { withQuery } from "../links";
import "../nutrition.css";

const TYPE_DIGITS = "Type the 8 to 14 digits under the barcode.";

/** /nutrition/scan: find a packaged food by the digits under its barcode. */
export default function ScanPage() {
  const navigate = useNavigate();
  const [digits, setDigits] = createSignal("");
  const [looking, setLooking] = createSignal(false);
  const [error, setError] = createSignal<string>();
  const [unknown, setUnknown] = createSignal<string>();
  const find = async () => {
    setError(undefined);
    setUnknown(undefined);
    // Checked here as in the service: only a valid code is looked up.
    const code = checkedBarcode(digits());
    if (!code) {
      setError(TYPE_DIGITS);
      document.getElementById("scan-digits")?.focus();
      return;
    }
    setLooking(true);
    try {
      const food = await findBarcode(code);
      navigate(`/nutrition/foods/${food.id}`);
    } catch (e) {
      if (e instanceof ApiRequestError && e.code === "not_found") {
        setError("We don't know this barcode yet.");
        setUnknown(code);
      } else
        setError(
          e instanceof ApiRequestError && e.errors[0] ? e.errors[0].message : displayMessage(e),
        );
    } finally {
      setLooking(false);
    }
  };
  return (
    <div class="page">
      <A class="back-link" href="/nutrition/add">
        Add food
      </A>
      <h1>Barcode</h1>
      <p class="lead">Find a packaged food by the code on its label.</p>
      <form
        class="nutrition-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void find();
        }}
      >
        <div class="field" classList={{ invalid: !!error() }}>
          <label for="scan-digits">Digits under the barcode</label>
          <input
            id="scan-digits"
            inputmode="numeric"
            autocomplete="off"
            value={digits()}
            aria-invalid={!!error()}
            aria-describedby={error() ? "scan-error" : undefined}
            onInput={(e) => setDigits(e.currentTarget.value)}
          />
          <Show when={error()}>
            <p id="scan-error" class="field-error" role="alert">
              {error()}
            </p>
          </Show>
        </div>
        <div class="row">
          <button type="submit" class="button primary" disabled={looking()}>
            {looking() ? "Looking…" : "Find it"}
          </button>
          <Show when={unknown()}>
            <A class="button" href={withQuery("/nutrition/foods/create", { barcode: unknown() })}>
              Add it from the label
            </A>
          </Show>
        </div>
      </form>
      <p class="muted">Products come from USDA.</p>
    </div>
  );
}
