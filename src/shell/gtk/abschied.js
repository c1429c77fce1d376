// Evaluated by the web-process extension in its own script world when a frame's window is
// set up: `melden(true)` when the document is being hidden for good or for the
// back-forward cache (pagehide, ahead of unload), `melden(false)` when it is shown again.
// Registered before any listener of the page, so the page's own pagehide and unload
// handlers already run with the mark set.
(melden) => {
  addEventListener("pagehide", () => melden(true), { capture: true });
  addEventListener("pageshow", () => melden(false), { capture: true });
};
