// Transport of the script bridge over the engine's web messages, added to every document
// after the hardening script and before the page's own scripts. It carries the two texts
// that the bridge script makes (the command name as a JSON string literal, the arguments'
// JSON) and settles with the shell's answer. What the page could replace later (Promise,
// Map, JSON and the engine's own functions) is taken here, while it is still the engine's.
// The backend calls it with `ablehnungstext`: the shell's refusal text before and after
// a command name.
(ablehnungstext) => {
  const webview = window.chrome && window.chrome.webview;
  if (window.__appHuelleSenden) return;
  const Versprechen = Promise;
  const Tabelle = Map;
  const lesen = JSON.parse;
  const ersetzen = String.prototype.replace;
  const EINZELN = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
  const tabelleLesen = Tabelle.prototype.get;
  const tabelleSetzen = Tabelle.prototype.set;
  const tabelleLoeschen = Tabelle.prototype.delete;
  const offen = new Tabelle();
  // Replies are posted to whatever document the frame holds by then; the token keeps a
  // later document from taking a reply that was meant for this one.
  const zufall = new Uint32Array(4);
  crypto.getRandomValues(zufall);
  const dokument = Array.prototype.join.call(zufall, "-");
  let zaehler = 0;

  // Only the top document and its own frames reach the shell (the engine reports frames
  // of the top document only). Elsewhere a call cannot be carried, and it is refused
  // with the shell's text rather than left waiting.
  let erreichbar = !!webview;
  try {
    erreichbar = erreichbar && (window.parent === window.top);
  } catch (fehler) {
    erreichbar = false;
  }
  // The refusal as the shell words it: the name as the page sent it, a scalar value string.
  const ablehnung = (befehl) => {
    let name = befehl;
    try {
      name = String(lesen(befehl));
    } catch (fehler) {}
    return ablehnungstext[0] + ersetzen.call(name, EINZELN, "\ufffd") + ablehnungstext[1];
  };

  if (erreichbar) {
    const zuhoeren = webview.addEventListener.bind(webview);
    zuhoeren("message", (ereignis) => {
      const daten = ereignis.data;
      if (!daten || typeof daten !== "object" || typeof daten.apphuelle !== "string") return;
      const wartend = tabelleLesen.call(offen, daten.apphuelle);
      if (!wartend) return;
      tabelleLoeschen.call(offen, daten.apphuelle);
      if (daten.ok === true) wartend.aufloesen(daten.wert);
      else wartend.ablehnen(daten.wert);
    });
  }
  const abschicken = erreichbar ? webview.postMessage.bind(webview) : null;

  const senden = (befehl, argumente) =>
    new Versprechen((aufloesen, ablehnen) => {
      if (!abschicken) {
        ablehnen(ablehnung(befehl));
        return;
      }
      const kennung = dokument + ":" + ++zaehler;
      tabelleSetzen.call(offen, kennung, { aufloesen, ablehnen });
      abschicken({ apphuelle: kennung, befehl, argumente });
    });
  Object.defineProperty(window, "__appHuelleSenden", { value: senden, enumerable: false });
}
