// Run by the backend in every frame, in the page's own world, before any script of the
// page: when the frame's window is set up, initial empty documents included.
//
// The setter of document.domain does nothing. Otherwise a frame of another port of the
// same host could make itself and the page one origin and call the bridge through the
// page's own functions. Engines with origin-keyed agent clusters ignore it in the same way.
(() => {
  const eigenschaft = Object.getOwnPropertyDescriptor(Document.prototype, "domain");
  if (!eigenschaft || !eigenschaft.set) return;
  Object.defineProperty(Document.prototype, "domain", {
    get: eigenschaft.get,
    set: function domain(wert) {},
    enumerable: eigenschaft.enumerable,
    configurable: false,
  });
})();
