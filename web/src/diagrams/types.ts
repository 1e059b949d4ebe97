/** A diagram as the service answers it; `scene` is the scene JSON text. */
export interface Diagram {
  id: string;
  name: string;
  version: number;
  scene: string;
  createdAt: string;
  updatedAt: string;
  deletedAt?: string;
}
