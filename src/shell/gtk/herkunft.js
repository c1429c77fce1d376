// Evaluated by the web-process extension in a script world of its own, which the page's
// scripts cannot reach: whether the frame's origin, as the engine holds it, is the top
// document's. An opaque origin equals none but its own document's; reading the origin of
// a top document of another origin throws, which counts as "not the same".
(() => {
  if (self === top) return true;
  try {
    return self.origin !== "null" && top.origin === self.origin;
  } catch (fehler) {
    return false;
  }
})();
