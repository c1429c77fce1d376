// Transport of the script bridge, run by the shell's web-process extension when a frame's
// window is set up, before any script of the page. `nativ` is bound to this frame in
// native code: it sends the call to the shell and answers through one of the two callbacks.
// What the page could replace later (Promise, JSON) is taken here, while it is still the
// engine's own.
(nativ) => {
  if (window.__appHuelleSenden) return;
  const Versprechen = Promise;
  const alsText = JSON.stringify;
  const lesen = JSON.parse;
  const senden = (befehl, argumente) =>
    new Versprechen((aufloesen, ablehnen) => {
      const text = alsText(argumente);
      nativ(
        String(befehl),
        text === undefined ? "" : text,
        (antwort) => {
          try {
            aufloesen(lesen(antwort));
          } catch (fehler) {
            ablehnen(String(fehler));
          }
        },
        (meldung) => ablehnen(meldung),
      );
    });
  Object.defineProperty(window, "__appHuelleSenden", { value: senden, enumerable: false });
};
