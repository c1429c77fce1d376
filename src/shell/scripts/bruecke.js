// Puts the bridge's global object on the page. The backend installs its transport,
// window.__appHuelleSenden(befehl, argumente) -> Promise, in a script that runs before this one.
(() => {
  if (window.AppHuelle) return;
  const senden = window.__appHuelleSenden;
  const AppHuelle = {
    aufrufen(befehl, argumente) {
      return senden(String(befehl), argumente === undefined ? {} : argumente);
    },
  };
  Object.defineProperty(window, "AppHuelle", { value: AppHuelle, enumerable: false });
})();
