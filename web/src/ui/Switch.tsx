/** A labelled on/off switch. */
export function ToggleSwitch(props: {
  id: string;
  label: string;
  description?: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <div class="switch-row">
      <div>
        <label for={props.id}>{props.label}</label>
        {props.description && (
          <p id={`${props.id}-desc`} class="field-description">
            {props.description}
          </p>
        )}
      </div>
      <input
        id={props.id}
        type="checkbox"
        role="switch"
        class="switch"
        checked={props.checked}
        aria-describedby={props.description ? `${props.id}-desc` : undefined}
        onChange={(e) => props.onChange(e.currentTarget.checked)}
      />
    </div>
  );
}
