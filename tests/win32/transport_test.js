// transport.js in node's vm with a stand-in for window.chrome.webview: replies by id and
// document token, and the calls it cannot carry (a frame inside a frame, no web view)
// refused at once with the shell's text.
//   node transport_test.js <transport.js> <command_names.json>
"use strict";
const fs = require("fs");
const vm = require("vm");
const assert = require("assert");
const { webcrypto } = require("crypto");

const quelle = fs.readFileSync(process.argv[2], "utf8");
const TEXT = ["Command ", " not allowed by ACL"];
// The command-name rule's cases, shared with the shell's half (tests/headless/bridge_test.cpp).
const NAMEN = JSON.parse(fs.readFileSync(process.argv[3], "utf8"));

function dokument({ verschachtelt = false, webview = true, grenze = 1 << 20,
                    herkunft = "http://127.0.0.1:8100" } = {}) {
  const gesendet = [];
  const hoerer = [];
  const fenster = { crypto: webcrypto, origin: herkunft };
  const ereignisse = {};
  fenster.addEventListener = (art, f) => { (ereignisse[art] = ereignisse[art] || []).push(f); };
  fenster.window = fenster;
  fenster.top = verschachtelt ? {} : fenster;
  fenster.parent = verschachtelt ? {} : fenster;
  if (webview)
    fenster.chrome = {
      webview: {
        postMessage: (nachricht) => gesendet.push(nachricht),
        addEventListener: (art, f) => art === "message" && hoerer.push(f),
      },
    };
  const kontext = vm.createContext(fenster);
  vm.runInContext(`(${quelle})(${JSON.stringify(TEXT)}, ${grenze});`, kontext);
  const antworten = (daten) => hoerer.forEach((f) => f({ data: daten }));
  const ausloesen = (art) => (ereignisse[art] || []).forEach((f) => f({ type: art }));
  return { senden: fenster.__appHuelleSenden, gesendet, antworten, fenster, ausloesen };
}

const ausgang = (versprechen) =>
  versprechen.then((wert) => ["aufgeloest", wert], (wert) => ["abgelehnt", wert]);

(async () => {
  // The top document: what is posted, and the replies that settle it.
  const oben = dokument();
  const erster = ausgang(oben.senden('"exportordner_lesen"', "{}"));
  const zweiter = ausgang(oben.senden('"gibt_es_nicht"', ""));
  assert.strictEqual(oben.gesendet.length, 2);
  const [a, b] = oben.gesendet;
  assert.deepStrictEqual([a.command, a.arguments, b.command, b.arguments],
                         ['"exportordner_lesen"', "{}", '"gibt_es_nicht"', ""]);
  assert.notStrictEqual(a.call, b.call);
  // A reply for another document of the frame, with the same counter, settles nothing.
  const fremd = a.call.replace(/^[^:]*/, "0-0-0-0");
  oben.antworten({ call: fremd, ok: true, value: "falsch" });
  oben.antworten("keine Antwort der Hülle");
  oben.antworten({ call: b.call, ok: false, value: "Command gibt_es_nicht not allowed by ACL" });
  oben.antworten({ call: a.call, ok: true, value: { name: "Downloads", pfad: "C:\\x" } });
  oben.antworten({ call: a.call, ok: true, value: "zweimal" });
  assert.deepStrictEqual(await erster, ["aufgeloest", { name: "Downloads", pfad: "C:\\x" }]);
  assert.deepStrictEqual(await zweiter, ["abgelehnt", "Command gibt_es_nicht not allowed by ACL"]);
  // Each call carries the document's origin as it was before the page's scripts ran (a page
  // that replaces `origin` changes nothing), and whether the document is being unloaded:
  // from pagehide on, until pageshow brings it back from the back-forward cache.
  const gehend = dokument({ herkunft: "https://beta.orvane.app" });
  gehend.fenster.origin = "http://127.0.0.1:8100";
  gehend.senden('"a"', "{}");
  gehend.ausloesen("pagehide");
  gehend.senden('"b"', "{}");
  gehend.ausloesen("pageshow");
  gehend.senden('"c"', "{}");
  assert.deepStrictEqual(gehend.gesendet.map((n) => [n.origin, n.unloading]),
                         [["https://beta.orvane.app", false], ["https://beta.orvane.app", true],
                          ["https://beta.orvane.app", false]]);
  assert.strictEqual(a.origin, "http://127.0.0.1:8100");
  // Two documents draw different tokens.
  const anderes = dokument();
  anderes.senden('"x"', "");
  assert.notStrictEqual(anderes.gesendet[0].call.split(":")[0], a.call.split(":")[0]);

  // Where nothing can carry the call: refused with the shell's text, nothing posted.
  for (const [fall, optionen] of [["Rahmen im Rahmen", { verschachtelt: true }],
                                  ["ohne Web-Ansicht", { webview: false }]]) {
    const d = dokument(optionen);
    assert.deepStrictEqual(await ausgang(d.senden('"exportordner_lesen\\u0000x\\ud800"', "{}")),
                           ["abgelehnt", "Command exportordner_lesen\u0000x\ufffd not allowed by ACL"],
                           fall);
    assert.deepStrictEqual(await ausgang(d.senden("kein Literal", "")),
                           ["abgelehnt", "Command kein Literal not allowed by ACL"], fall);
    assert.strictEqual(d.gesendet.length, 0, fall);
  }
  // Names over the limit are cut here, at the last whole character whose UTF-8 is within
  // it (a lone surrogate counts as the three bytes of U+FFFD), and travel as the literal of
  // the cut name; the refusal of a call that cannot be carried names the cut name too.
  // Within the limit the literal goes as it was sent.
  for (const [fall, befehl, gesendet] of [
    ["ASCII bis zur Grenze", '"abcdefgh"', '"abcdefgh"'],
    ["ASCII über der Grenze", '"abcdefghij"', '"abcdefgh"'],
    ["Grenze in é", '"x' + "é".repeat(8) + '"', '"xééé"'],
    ["Grenze in €", '"xx' + "€".repeat(4) + '"', '"xx€€"'],
    ["Grenze im Paar", '"xxxxx\\ud83d\\ude00\\ud83d\\ude00"', '"xxxxx"'],
    ["Paar bis zur Grenze", '"xxxx\\ud83d\\ude00\\ud83d\\ude00"', '"xxxx😀"'],
    ["einzelnes Surrogat zählt drei", '"xxxxx\\ud800yz"', '"xxxxx\\ud800"'],
    ["Literal über der Grenze, Name darin", '"\\u0061\\u0062\\u0063"', '"abc"'],
    ["rohes einzelnes Surrogat", '"xxxxx\ud800yz"', '"xxxxx\\ud800"'],
    ["kein Literal", "kein Literal!", '"kein Lit"'],
  ]) {
    const d = dokument({ grenze: 8 });
    d.senden(befehl, "{}");
    assert.strictEqual(d.gesendet[0].command, gesendet, fall);
    const nicht = dokument({ grenze: 8, webview: false });
    const name = String(JSON.parse(gesendet)).replace(
        /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, "\ufffd");
    assert.deepStrictEqual(await ausgang(nicht.senden(befehl, "{}")),
                           ["abgelehnt", TEXT[0] + name + TEXT[1]], fall);
  }
  // The name a refusal gives is the one the shell reads from the literal.
  assert.ok(NAMEN.length > 0);
  for (const { case: fall, literal, name } of NAMEN) {
    const nicht = dokument({ webview: false });
    assert.deepStrictEqual(await ausgang(nicht.senden(literal, "{}")),
                           ["abgelehnt", TEXT[0] + name + TEXT[1]], fall);
  }
  // At the shell's own limit: a name of 10 MiB leaves the page as 1 MiB.
  const gross = dokument();
  gross.senden(JSON.stringify("x" + "é".repeat(5 << 20)), "{}");
  assert.strictEqual(gross.gesendet[0].command, JSON.stringify("x" + "é".repeat((1 << 19) - 1)));
  console.log("alle Fälle bestanden");
})().catch((fehler) => {
  console.error(fehler);
  process.exit(1);
});
