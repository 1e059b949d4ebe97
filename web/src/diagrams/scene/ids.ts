/** Random ids, seeds and nonces for elements. */
export function newId(): string {
  const bytes = new Uint8Array(15);
  crypto.getRandomValues(bytes);
  let out = "";
  const alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";
  for (const b of bytes) out += alphabet[b & 63];
  return out.slice(0, 21);
}

export function randomInteger(): number {
  const v = new Uint32Array(1);
  crypto.getRandomValues(v);
  return v[0]! & 0x7fffffff;
}
