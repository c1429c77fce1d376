// Transport of the script bridge over the engine's web messages, added to every document
// after the hardening script and before the page's own scripts. It carries the two texts
// that the bridge script makes (the command name as a JSON string literal, the arguments'
// JSON), with the document's origin, and settles with the shell's answer. What the page could replace later (Promise,
// Map, JSON and the engine's own functions) is taken here, while it is still the engine's.
// The backend calls it with `ablehnungstext`: the shell's refusal text before and after
// a command name, and `grenze`: the byte limit of a command name in UTF-8, above which the
// name is cut here, in the page's process, at the last whole character within it.
(ablehnungstext, grenze) => {
  const webview = window.chrome && window.chrome.webview;
  if (window.__appHuelleSenden) return;
  const Versprechen = Promise;
  const Tabelle = Map;
  const lesen = JSON.parse;
  const schreiben = JSON.stringify;
  const einheit = String.prototype.charCodeAt;
  const stueck = String.prototype.slice;
  const ersetzen = String.prototype.replace;
  const EINZELN = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
  const tabelleLesen = Tabelle.prototype.get;
  const tabelleSetzen = Tabelle.prototype.set;
  const tabelleLoeschen = Tabelle.prototype.delete;
  const offen = new Tabelle();
  // The document's origin as the engine holds it, read before any script of the page can
  // redefine it: "null" for a sandboxed document, whatever its address.
  const herkunft = window.origin;
  // From pagehide on (ahead of unload) the document is going away, or into the
  // back-forward cache until pageshow: a call from its handlers opens no dialog.
  let entladen = false;
  addEventListener("pagehide", () => { entladen = true; }, true);
  addEventListener("pageshow", () => { entladen = false; }, true);
  // Replies are posted to whatever document the frame holds by then; the token keeps a
  // later document from taking a reply that was meant for this one.
  const zufall = new Uint32Array(4);
  crypto.getRandomValues(zufall);
  const dokument = Array.prototype.join.call(zufall, "-");
  let zaehler = 0;

  // Only the top document and its own frames reach the shell (the engine reports frames
  // of the top document only). Elsewhere a call cannot be carried, and it is refused
  // with the shell's text rather than left waiting.
  // A sandboxed document (a frame's sandbox attribute, or Content-Security-Policy:
  // sandbox on the page) has an opaque origin at whatever address it was loaded from, and
  // the engine's Source is that address: it speaks for no origin, so its calls are
  // refused here.
  let erreichbar = !!webview && window.origin !== "null";
  try {
    erreichbar = erreichbar && (window.parent === window.top);
  } catch (fehler) {
    erreichbar = false;
  }
  // The name a command literal stands for; a text that is no literal is taken as it is.
  const nameVon = (befehl) => {
    try {
      return String(lesen(befehl));
    } catch (fehler) {
      return befehl;
    }
  };
  // The literal as it travels: within the limit as it is, else the literal of its name cut
  // to the longest prefix of whole characters whose UTF-8 is within the limit (a lone
  // surrogate counts as the U+FFFD it becomes).
  const kuerzen = (befehl) => {
    if (typeof befehl !== "string" || befehl.length <= grenze / 3) return befehl;
    const name = nameVon(befehl);
    let bytes = 0;
    let ende = 0;
    while (ende < name.length) {
      const c = einheit.call(name, ende);
      const d = einheit.call(name, ende + 1);
      const paar = c >= 0xd800 && c <= 0xdbff && d >= 0xdc00 && d <= 0xdfff;
      const laenge = paar ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
      if (bytes + laenge > grenze) break;
      bytes += laenge;
      ende += paar ? 2 : 1;
    }
    if (ende === name.length && befehl.length <= grenze) return befehl;
    return schreiben(stueck.call(name, 0, ende));
  };
  // The refusal as the shell words it: the name as the page sent it, a scalar value string.
  const ablehnung = (befehl) =>
    ablehnungstext[0] + ersetzen.call(nameVon(befehl), EINZELN, "\ufffd") + ablehnungstext[1];

  if (erreichbar) {
    const zuhoeren = webview.addEventListener.bind(webview);
    zuhoeren("message", (ereignis) => {
      const daten = ereignis.data;
      if (!daten || typeof daten !== "object" || typeof daten.call !== "string") return;
      const wartend = tabelleLesen.call(offen, daten.call);
      if (!wartend) return;
      tabelleLoeschen.call(offen, daten.call);
      if (daten.ok === true) wartend.aufloesen(daten.value);
      else wartend.ablehnen(daten.value);
    });
  }
  const abschicken = erreichbar ? webview.postMessage.bind(webview) : null;

  const senden = (befehl, argumente) =>
    new Versprechen((aufloesen, ablehnen) => {
      befehl = kuerzen(befehl);
      if (!abschicken) {
        ablehnen(ablehnung(befehl));
        return;
      }
      const kennung = dokument + ":" + ++zaehler;
      tabelleSetzen.call(offen, kennung, { aufloesen, ablehnen });
      abschicken({ call: kennung, command: befehl, arguments: argumente, origin: herkunft,
                   unloading: entladen });
    });
  Object.defineProperty(window, "__appHuelleSenden", { value: senden, enumerable: false });
}
