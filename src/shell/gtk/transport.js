// Transport of the script bridge, run by the shell's web-process extension when a frame's
// window is set up, before any script of the page. `nativ` is bound to this frame in
// native code: it sends the call to the shell and settles through one of the two
// callbacks with the shell's answer. The Promise constructor is taken here, while it is
// still the engine's own.
(nativ) => {
  if (window.__appHuelleSenden) return;
  const Versprechen = Promise;
  const senden = (befehl, argumente) =>
    new Versprechen((aufloesen, ablehnen) => nativ(befehl, argumente, aufloesen, ablehnen));
  Object.defineProperty(window, "__appHuelleSenden", { value: senden, enumerable: false });
};
