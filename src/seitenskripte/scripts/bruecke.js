// Puts the bridge's global object on the page. The backend's transport,
// window.__appHuelleSenden(befehl, argumente) -> Promise, is in place before this script
// runs; it carries two texts and settles with the shell's answer. What the page could
// replace later (JSON, String) is taken here, while it is still the engine's own.
(() => {
  if (window.AppHuelle) return;
  const senden = window.__appHuelleSenden;
  const alsJson = JSON.stringify;
  const alsText = String;
  // The longest arguments' text that travels: the shell's limit (protocol.h), which the
  // shell's build checks against this line.
  const ARGUMENTE_HOECHSTENS = 1048576;

  // The name travels whole, as a JSON string literal: a NUL or a lone surrogate does not
  // end it. A name that cannot be converted is the empty name, which no command has.
  const befehlsText = (befehl) => {
    try {
      return alsJson(alsText(befehl));
    } catch (fehler) {
      return '""';
    }
  };
  // No command reads the arguments: those that cannot be written as JSON (BigInt, a cycle,
  // a throwing toJSON) or are too long travel as nothing, and the call is answered as any.
  const argumentText = (argumente) => {
    try {
      const text = alsJson(argumente === undefined ? {} : argumente);
      return typeof text === "string" && text.length <= ARGUMENTE_HOECHSTENS ? text : "";
    } catch (fehler) {
      return "";
    }
  };

  const AppHuelle = {
    aufrufen(befehl, argumente) {
      return senden(befehlsText(befehl), argumentText(argumente));
    },
  };
  Object.defineProperty(window, "AppHuelle", { value: AppHuelle, enumerable: false });
})();
