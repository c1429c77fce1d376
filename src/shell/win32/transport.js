// Transport of the script bridge over the engine's web messages, added to every document
// before its own scripts. What the page could replace later (Promise, Map, JSON and the
// engine's own functions) is taken here, while it is still the engine's.
(() => {
  const webview = window.chrome && window.chrome.webview;
  if (!webview || window.__appHuelleSenden) return;
  const Versprechen = Promise;
  const Tabelle = Map;
  const alsText = JSON.stringify;
  const abschicken = webview.postMessage.bind(webview);
  const zuhoeren = webview.addEventListener.bind(webview);
  const offen = new Tabelle();
  const tabelleLesen = Tabelle.prototype.get;
  const tabelleSetzen = Tabelle.prototype.set;
  const tabelleLoeschen = Tabelle.prototype.delete;
  // Replies are posted to whatever document the frame holds by then; the token keeps a
  // later document from taking a reply that was meant for this one.
  const zufall = new Uint32Array(4);
  crypto.getRandomValues(zufall);
  const dokument = Array.prototype.join.call(zufall, "-");
  let zaehler = 0;
  const ERSATZ = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

  zuhoeren("message", (ereignis) => {
    const daten = ereignis.data;
    if (!daten || typeof daten !== "object" || typeof daten.apphuelle !== "string") return;
    const wartend = tabelleLesen.call(offen, daten.apphuelle);
    if (!wartend) return;
    tabelleLoeschen.call(offen, daten.apphuelle);
    if ("antwort" in daten) wartend.aufloesen(daten.antwort);
    else wartend.ablehnen(daten.ablehnung);
  });

  const senden = (befehl, argumente) =>
    new Versprechen((aufloesen, ablehnen) => {
      const kennung = dokument + ":" + ++zaehler;
      // Arguments are never read by a command; what cannot be written, or is too large to
      // be worth carrying, travels as nothing.
      let text = "";
      try {
        text = alsText(argumente);
        if (typeof text !== "string" || text.length > 1048576) text = "";
      } catch (fehler) {
        text = "";
      }
      tabelleSetzen.call(offen, kennung, { aufloesen, ablehnen });
      abschicken({
        apphuelle: kennung,
        befehl: String(befehl).replace(ERSATZ, "\ufffd"),
        argumente: text,
      });
    });
  Object.defineProperty(window, "__appHuelleSenden", { value: senden, enumerable: false });
})();
