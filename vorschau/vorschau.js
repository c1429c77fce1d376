// The preview's behaviour: everything goes through the shell's bridge, when there is one.
const $ = (id) => document.getElementById(id);
const status = (text) => { $("status").textContent = text; };

// The folder the shell last answered with; null until it has answered.
let bekannt = null;

function zeigen(ordner) {
  bekannt = ordner.pfad;
  $("ordner-name").textContent = ordner.name;
  $("ordner-pfad").textContent = ordner.pfad || "(keiner)";
}

async function aufrufen(befehl) {
  if (!window.AppHuelle) {
    $("hinweis").hidden = false;
    throw "keine App-Hülle";
  }
  return window.AppHuelle.aufrufen(befehl);
}

async function lesen() {
  try {
    zeigen(await aufrufen("exportordner_lesen"));
    status("Export-Ordner gelesen.");
  } catch (fehler) {
    status("Fehler: " + fehler);
  }
}

$("lesen").addEventListener("click", lesen);
$("waehlen").addEventListener("click", async () => {
  status("Ordnerauswahl offen …");
  try {
    // The answer is the folder in force: after a cancelled dialog the one from before. The
    // page cannot tell a cancel from choosing the same folder again, so it says only that.
    const vorher = bekannt;
    const ordner = await aufrufen("exportordner_waehlen");
    zeigen(ordner);
    if (vorher === null) status("Export-Ordner: " + ordner.pfad);
    else if (ordner.pfad === vorher) status("Export-Ordner unverändert: " + ordner.pfad);
    else status("Export-Ordner gewählt: " + ordner.pfad);
  } catch (fehler) {
    status("Fehler: " + fehler);
  }
});

for (const knopf of document.querySelectorAll("[data-oeffnen]")) {
  knopf.addEventListener("click", () => {
    const fenster = window.open(knopf.dataset.oeffnen);
    status(fenster ? "Ein Fenster wurde geöffnet." : "Kein Fenster geöffnet (" + knopf.dataset.oeffnen + ").");
  });
}

$("loeschen").addEventListener("click", () => {
  status(confirm("Eintrag wirklich löschen?") ? "Eintrag gelöscht." : "Löschen abgebrochen.");
});

$("verboten").addEventListener("click", async () => {
  try {
    await (window.AppHuelle ? window.AppHuelle.dialog.oeffnen({}) : aufrufen("dialog:oeffnen"));
    status("Unerwartet erlaubt.");
  } catch (fehler) {
    status("Verweigert: " + fehler);
  }
});

lesen();
