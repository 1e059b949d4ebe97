import { registerCommands } from "../lib/core/commands/keyboard";
import type { Command, CommandSource } from "../lib/core/commands/types";
import type { Tool } from "./engine/state";
import type { Alignment } from "./editor/actions";

/**
 * The diagram commands: the module "diagrams" (the page), the region "diagrams.canvas" (the
 * canvas and its tools) and the region "diagrams.text" (the text box, a text region and a
 * barrier, so no canvas key fires while typing). They act through the page's controller.
 */
export interface DiagramControls {
  tool(): Tool;
  setTool(tool: Tool): void;
  cycleArrowType(): void;
  toolLocked(): boolean;
  toggleToolLock(): void;
  hasSelection(): boolean;
  selectionCount(): number;
  selectedType(): string | undefined;
  viewMode(): boolean;
  toggleViewMode(): void;
  penUsed(): boolean;
  penMode(): boolean;
  togglePenMode(): void;
  snapping(): boolean;
  toggleSnapping(): void;
  grid(): boolean;
  toggleGrid(): void;
  escape(): void;
  undo(): void;
  redo(): void;
  selectAll(): void;
  deleteSelection(): void;
  duplicate(): void;
  editText(): void;
  placingLine(): boolean;
  finishLine(): void;
  cropImage(): void;
  copy(source: CommandSource): boolean;
  cut(source: CommandSource): boolean;
  paste(source: CommandSource): boolean;
  copyPng(): void;
  copySvg(): void;
  copyStyles(): void;
  pasteStyles(): void;
  order(where: "front" | "back" | "forward" | "backward"): void;
  align(how: Alignment): void;
  distribute(axis: "horizontal" | "vertical"): void;
  flip(axis: "horizontal" | "vertical"): void;
  group(): void;
  ungroup(): void;
  lock(): void;
  unlockAll(): void;
  font(delta: number): void;
  nudge(dx: number, dy: number): void;
  zoomBy(factor: number): void;
  zoomReset(): void;
  zoomFit(): void;
  zoomSelection(): void;
  openExport(): void;
  clear(): void;
  panHold(): () => void;
  commitText(): void;
  flowchartAdd(dir: "left" | "right" | "up" | "down"): void;
  flowchartGo(dir: "left" | "right" | "up" | "down"): void;
}

export interface DiagramContext {
  controls: DiagramControls;
}

const TOOLS: [Tool, string, string, string[]][] = [
  ["select", "diagrams.tool.select", "Select", ["v", "1"]],
  ["rectangle", "diagrams.tool.rectangle", "Rectangle", ["r", "2"]],
  ["diamond", "diagrams.tool.diamond", "Diamond", ["d", "3"]],
  ["ellipse", "diagrams.tool.ellipse", "Circle", ["o", "4"]],
  ["arrow", "diagrams.tool.arrow", "Arrow", ["a", "5"]],
  ["line", "diagrams.tool.line", "Line", ["l", "6"]],
  ["freedraw", "diagrams.tool.freedraw", "Draw", ["p", "x", "7"]],
  ["text", "diagrams.tool.text", "Text", ["t", "8"]],
  ["image", "diagrams.tool.image", "Insert image", ["9"]],
  ["hand", "diagrams.tool.hand", "Hand (pan)", ["h"]],
  ["eraser", "diagrams.tool.eraser", "Eraser", ["e", "0"]],
  ["bucket", "diagrams.tool.bucket", "Bucket fill", ["b"]],
];

export const TOOL_LIST = TOOLS.map(([tool, id, title, keys]) => ({ tool, id, title, keys }));

type C = Command<DiagramContext>;

export function diagramCommands(): C[] {
  const canvas = { category: "Diagrams", scope: "diagrams.canvas" } as const;
  const c = (ctx: DiagramContext) => ctx.controls;
  const editing = (ctx: DiagramContext) => !c(ctx).viewMode();
  const withSelection = (ctx: DiagramContext) => c(ctx).hasSelection();
  const list: C[] = TOOLS.map(([tool, id, title, keys]) => ({
    ...canvas,
    id,
    title,
    keys,
    checked: (ctx) => c(ctx).tool() === tool,
    run: (ctx) => {
      if (tool === "arrow" && c(ctx).tool() === "arrow") c(ctx).cycleArrowType();
      else c(ctx).setTool(tool);
    },
  }));
  const simple = (
    id: string,
    title: string,
    keys: C["keys"],
    run: (x: DiagramControls) => unknown,
    extra: Partial<C> = {},
  ): C => ({ ...canvas, id, title, keys, run: (ctx) => run(c(ctx)), ...extra });
  list.push(
    simple(
      "diagrams.tool.lock",
      "Keep tool active after drawing",
      ["q"],
      (x) => x.toggleToolLock(),
      {
        checked: (ctx) => c(ctx).toolLocked(),
      },
    ),
    simple(
      "diagrams.escape",
      "Step back: finish the line, leave the editor or group, deselect",
      ["escape"],
      (x) => x.escape(),
    ),
    simple("diagrams.undo", "Undo", ["mod+z"], (x) => x.undo(), { repeat: true }),
    simple(
      "diagrams.redo",
      "Redo",
      ["mod+shift+z", { key: "mod+y", platform: "other" }],
      (x) => x.redo(),
      { repeat: true },
    ),
    simple("diagrams.select-all", "Select all", ["mod+a"], (x) => x.selectAll()),
    simple(
      "diagrams.delete",
      "Delete",
      [
        { key: "delete", when: withSelection },
        { key: "backspace", when: withSelection },
      ],
      (x) => x.deleteSelection(),
      { enabled: withSelection },
    ),
    simple("diagrams.duplicate", "Duplicate", ["mod+d"], (x) => x.duplicate(), {
      enabled: withSelection,
    }),
    simple(
      "diagrams.text.edit",
      "Edit text or add a label",
      [{ key: "enter", when: (ctx) => c(ctx).selectionCount() === 1 }],
      (x) => x.editText(),
      { enabled: (ctx) => c(ctx).selectionCount() === 1 },
    ),
    {
      ...canvas,
      id: "diagrams.copy",
      title: "Copy",
      keys: ["mod+c"],
      run: (ctx, _a, source) => c(ctx).copy(source),
    },
    {
      ...canvas,
      id: "diagrams.cut",
      title: "Cut",
      keys: ["mod+x"],
      run: (ctx, _a, source) => c(ctx).cut(source),
    },
    {
      ...canvas,
      id: "diagrams.paste",
      title: "Paste",
      keys: ["mod+v"],
      run: (ctx, _a, source) => c(ctx).paste(source),
    },
    simple(
      "diagrams.line.finish",
      "Finish the line",
      [{ key: "enter", when: (ctx) => c(ctx).placingLine(), rank: "highest" }],
      (x) => x.finishLine(),
      { enabled: (ctx) => c(ctx).placingLine() },
    ),
    simple(
      "diagrams.image.crop",
      "Crop image",
      [{ key: "enter", when: (ctx) => c(ctx).selectedType() === "image", rank: "high" }],
      (x) => x.cropImage(),
      {
        enabled: (ctx) => c(ctx).selectedType() === "image",
      },
    ),
    simple("diagrams.copy.png", "Copy to clipboard as PNG", ["alt+shift+c"], (x) => x.copyPng()),
    simple("diagrams.copy.svg", "Copy to clipboard as SVG", [], (x) => x.copySvg()),
    simple("diagrams.style.copy", "Copy styles", ["mod+alt+c"], (x) => x.copyStyles()),
    simple("diagrams.style.paste", "Paste styles", ["mod+alt+v"], (x) => x.pasteStyles()),
    simple("diagrams.order.backward", "Send backward", ["[", "mod+["], (x) => x.order("backward")),
    simple("diagrams.order.forward", "Bring forward", ["]", "mod+]"], (x) => x.order("forward")),
    simple(
      "diagrams.order.back",
      "Send to back",
      ["mod+shift+[", { key: "mod+alt+[", platform: "mac" }],
      (x) => x.order("back"),
    ),
    simple(
      "diagrams.order.front",
      "Bring to front",
      ["mod+shift+]", { key: "mod+alt+]", platform: "mac" }],
      (x) => x.order("front"),
    ),
    simple("diagrams.align.left", "Align left", ["mod+shift+arrowleft"], (x) => x.align("left")),
    simple("diagrams.align.hcenter", "Align horizontal centers", [], (x) => x.align("hcenter")),
    simple("diagrams.align.right", "Align right", ["mod+shift+arrowright"], (x) =>
      x.align("right"),
    ),
    simple("diagrams.align.top", "Align top", ["mod+shift+arrowup"], (x) => x.align("top")),
    simple("diagrams.align.vcenter", "Align vertical centers", [], (x) => x.align("vcenter")),
    simple("diagrams.align.bottom", "Align bottom", ["mod+shift+arrowdown"], (x) =>
      x.align("bottom"),
    ),
    simple("diagrams.distribute.horizontal", "Distribute horizontally", ["alt+h"], (x) =>
      x.distribute("horizontal"),
    ),
    simple("diagrams.distribute.vertical", "Distribute vertically", ["alt+v"], (x) =>
      x.distribute("vertical"),
    ),
    simple("diagrams.flip.horizontal", "Flip horizontal", ["shift+h"], (x) => x.flip("horizontal")),
    simple("diagrams.flip.vertical", "Flip vertical", ["shift+v"], (x) => x.flip("vertical")),
    simple("diagrams.group", "Group selection", ["mod+g"], (x) => x.group(), {
      enabled: (ctx) => c(ctx).selectionCount() >= 2,
    }),
    simple("diagrams.ungroup", "Ungroup", ["mod+shift+g"], (x) => x.ungroup()),
    simple("diagrams.lock", "Lock", ["mod+shift+l"], (x) => x.lock(), { enabled: withSelection }),
    simple("diagrams.unlock-all", "Unlock all", [], (x) => x.unlockAll()),
    simple("diagrams.font.up", "Increase font size", ["mod+shift+."], (x) => x.font(4)),
    simple("diagrams.font.down", "Decrease font size", ["mod+shift+,"], (x) => x.font(-4)),
    simple("diagrams.zoom.in", "Zoom in", ["mod+=", "mod+shift+="], (x) => x.zoomBy(1.2), {
      repeat: true,
    }),
    simple("diagrams.zoom.out", "Zoom out", ["mod+-"], (x) => x.zoomBy(1 / 1.2), { repeat: true }),
    simple("diagrams.zoom.reset", "Reset zoom to 100%", ["mod+0"], (x) => x.zoomReset()),
    simple("diagrams.zoom.fit", "Zoom to fit", ["shift+1"], (x) => x.zoomFit()),
    simple("diagrams.zoom.selection", "Zoom to selection", ["shift+2"], (x) => x.zoomSelection()),
    simple("diagrams.snapping", "Snap to other shapes", ["alt+s"], (x) => x.toggleSnapping(), {
      checked: (ctx) => c(ctx).snapping(),
    }),
    simple("diagrams.grid", "Show and snap to the grid", ["mod+'"], (x) => x.toggleGrid(), {
      checked: (ctx) => c(ctx).grid(),
    }),
    simple("diagrams.view-mode", "View mode", ["alt+r"], (x) => x.toggleViewMode(), {
      checked: (ctx) => c(ctx).viewMode(),
    }),
    simple("diagrams.pen-mode", "Pen mode: only the pen draws", [], (x) => x.togglePenMode(), {
      checked: (ctx) => c(ctx).penMode(),
      visible: (ctx) => c(ctx).penUsed(),
    }),
    simple("diagrams.clear", "Clear canvas", ["mod+delete", "mod+backspace"], (x) => x.clear()),
    {
      ...canvas,
      id: "diagrams.pan.hold",
      title: "Pan",
      keys: ["space"],
      whileHeld: (ctx) => c(ctx).panHold(),
    },
  );
  for (const [dir, dx, dy] of [
    ["left", -1, 0],
    ["right", 1, 0],
    ["up", 0, -1],
    ["down", 0, 1],
  ] as const) {
    list.push(
      simple(
        `diagrams.nudge.${dir}`,
        `Nudge ${dir}`,
        [{ key: `arrow${dir}`, repeat: true, when: withSelection }],
        (x) => x.nudge(dx, dy),
        { enabled: withSelection },
      ),
      simple(
        `diagrams.flowchart.add.${dir}`,
        `Add a connected shape ${dir}`,
        [{ key: `mod+arrow${dir}`, when: withSelection }],
        (x) => x.flowchartAdd(dir),
        { enabled: withSelection },
      ),
      simple(
        `diagrams.flowchart.go.${dir}`,
        `Go to the connected shape ${dir}`,
        [{ key: `alt+arrow${dir}`, when: withSelection }],
        (x) => x.flowchartGo(dir),
        { enabled: withSelection },
      ),
      simple(
        `diagrams.nudge.${dir}.far`,
        `Nudge ${dir} far`,
        [{ key: `shift+arrow${dir}`, repeat: true, when: withSelection }],
        (x) => x.nudge(dx * 10, dy * 10),
        { enabled: withSelection },
      ),
    );
  }
  for (const cmd of list) {
    const inner = cmd.run;
    const mutating =
      ![
        "diagrams.escape",
        "diagrams.copy",
        "diagrams.copy.png",
        "diagrams.copy.svg",
        "diagrams.style.copy",
        "diagrams.select-all",
        "diagrams.pan.hold",
        "diagrams.flowchart.go.left",
        "diagrams.flowchart.go.right",
        "diagrams.flowchart.go.up",
        "diagrams.flowchart.go.down",
        "diagrams.view-mode",
        "diagrams.pen-mode",
        "diagrams.snapping",
        "diagrams.grid",
      ].includes(cmd.id) &&
      !cmd.id.startsWith("diagrams.zoom") &&
      !cmd.id.startsWith("diagrams.tool.");
    if (mutating && inner) cmd.run = (ctx, a, s) => (editing(ctx) ? inner(ctx, a, s) : false);
  }
  // Held modifiers change what the pointer does; listed for help, never run.
  list.push(
    {
      ...canvas,
      id: "diagrams.held.shift",
      title: "Constrain while drawing or dragging, add to the selection, add a bend point",
      keys: ["shift"],
      gesture: true,
      palette: false,
    },
    {
      ...canvas,
      id: "diagrams.held.mod",
      title: "Skip snapping while dragging, select inside a group, keep an arrow end from binding",
      keys: ["mod"],
      gesture: true,
      palette: false,
    },
    {
      ...canvas,
      id: "diagrams.held.alt",
      title: "Duplicate while dragging, draw or resize from the centre",
      keys: ["alt"],
      gesture: true,
      palette: false,
    },
  );
  list.push(
    {
      category: "Diagrams",
      scope: "diagrams",
      id: "diagrams.export",
      title: "Export and import",
      keys: ["mod+shift+e"],
      run: (ctx) => c(ctx).openExport(),
    },
    {
      category: "Diagrams",
      scope: "diagrams.text",
      id: "diagrams.text.commit",
      title: "Finish editing text",
      keys: ["escape", "mod+enter"],
      run: (ctx) => c(ctx).commitText(),
    },
  );
  return list;
}

registerCommands(diagramCommands() as Command[]);
