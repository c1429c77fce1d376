// The dialog facility's namespace. It deliberately leaves alert, confirm and prompt alone:
// the engine's own dialogs answer synchronously, as pages expect.
(() => {
  if (!window.AppHuelle) return;
  window.AppHuelle.dialog = Object.freeze({
    oeffnen: (optionen) => window.AppHuelle.aufrufen("dialog:oeffnen", optionen),
    nachricht: (text) => window.AppHuelle.aufrufen("dialog:nachricht", { text }),
  });
})();
