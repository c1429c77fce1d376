// transport.js in node's vm with a stand-in for window.chrome.webview: replies by id and
// document token, and the calls it cannot carry (a frame inside a frame, no web view)
// refused at once with the shell's text.  node transport_test.js <transport.js>
"use strict";
const fs = require("fs");
const vm = require("vm");
const assert = require("assert");
const { webcrypto } = require("crypto");

const quelle = fs.readFileSync(process.argv[2], "utf8");
const TEXT = ["Command ", " not allowed by ACL"];

function dokument({ verschachtelt = false, webview = true } = {}) {
  const gesendet = [];
  const hoerer = [];
  const fenster = { crypto: webcrypto };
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
  vm.runInContext(`(${quelle})(${JSON.stringify(TEXT)});`, kontext);
  const antworten = (daten) => hoerer.forEach((f) => f({ data: daten }));
  return { senden: fenster.__appHuelleSenden, gesendet, antworten };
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
  assert.deepStrictEqual([a.befehl, a.argumente, b.befehl, b.argumente],
                         ['"exportordner_lesen"', "{}", '"gibt_es_nicht"', ""]);
  assert.notStrictEqual(a.apphuelle, b.apphuelle);
  // A reply for another document of the frame, with the same counter, settles nothing.
  const fremd = a.apphuelle.replace(/^[^:]*/, "0-0-0-0");
  oben.antworten({ apphuelle: fremd, ok: true, wert: "falsch" });
  oben.antworten("keine Antwort der Hülle");
  oben.antworten({ apphuelle: b.apphuelle, ok: false, wert: "Command gibt_es_nicht not allowed by ACL" });
  oben.antworten({ apphuelle: a.apphuelle, ok: true, wert: { name: "Downloads", pfad: "C:\\x" } });
  oben.antworten({ apphuelle: a.apphuelle, ok: true, wert: "zweimal" });
  assert.deepStrictEqual(await erster, ["aufgeloest", { name: "Downloads", pfad: "C:\\x" }]);
  assert.deepStrictEqual(await zweiter, ["abgelehnt", "Command gibt_es_nicht not allowed by ACL"]);
  // Two documents draw different tokens.
  const anderes = dokument();
  anderes.senden('"x"', "");
  assert.notStrictEqual(anderes.gesendet[0].apphuelle.split(":")[0], a.apphuelle.split(":")[0]);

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
  console.log("alle Fälle bestanden");
})().catch((fehler) => {
  console.error(fehler);
  process.exit(1);
});
