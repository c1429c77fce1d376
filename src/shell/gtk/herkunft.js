// Evaluated by the web-process extension in a script world of its own, which the page's
// scripts cannot reach, when a frame's document gets its window: the document's origin as
// the engine holds it ("null" when it is opaque, as for a sandboxed document), and whether
// it is the top document's. An opaque origin equals none but its own document's; reading
// the origin of a top document of another origin throws, which counts as "not the same".
(() => {
  const eigen = self.origin;
  if (self === top) return [eigen, true];
  try {
    return [eigen, eigen !== "null" && top.origin === eigen];
  } catch (fehler) {
    return [eigen, false];
  }
})();
