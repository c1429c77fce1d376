// Evaluated by the web-process extension in a script world of its own, which the page's
// scripts cannot reach: the frame's origin as the engine holds it ("null" when opaque),
// and whether the top document has the same one. Reading the origin of a top document of
// another origin throws, which counts as "not the same".
(() => {
  let wieOben = false;
  try {
    wieOben = top.origin === self.origin;
  } catch (fehler) {
    wieOben = false;
  }
  return [String(self.origin), wieOben];
})();
