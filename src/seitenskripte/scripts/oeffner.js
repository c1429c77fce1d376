// The opener facility's namespace. No link-click takeover: new-window requests reach the
// shell's new-window hook through the engine instead.
(() => {
  if (!window.AppHuelle) return;
  window.AppHuelle.oeffner = Object.freeze({
    oeffnen: (adresse) => window.AppHuelle.aufrufen("oeffner:oeffnen", { adresse }),
  });
})();
