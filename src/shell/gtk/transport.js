// Transport of the script bridge: every call is a POST to the shell's own URI scheme.
// The engine adds the calling frame's Origin header and knows the web view that sent
// the request, so the shell never has to believe anything the page says about itself.
(() => {
  if (window.__appHuelleSenden) return;
  const abrufen = window.fetch.bind(window);
  const senden = async (befehl, argumente) => {
    let antwort;
    try {
      antwort = await abrufen("apphuelle://aufruf/" + encodeURIComponent(befehl), {
        method: "POST",
        body: JSON.stringify(argumente),
        cache: "no-store",
      });
    } catch (fehler) {
      throw String(fehler);
    }
    const text = await antwort.text();
    if (!antwort.ok) throw text;
    return JSON.parse(text);
  };
  Object.defineProperty(window, "__appHuelleSenden", { value: senden, enumerable: false });
})();
