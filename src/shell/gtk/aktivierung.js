// Evaluated by the web-process extension in its own script world, which the page's scripts
// cannot reach, when a frame's window is set up. `melden` tells the shell of each user
// activation: a trusted press of a pointer or of a key other than Escape
// (https://html.spec.whatwg.org/multipage/interaction.html#activation-triggering-input-event,
// one report per press). Registered before any listener of the page, it runs before the
// page's handlers, so the report reaches the shell before any request those handlers make.
(melden) => {
  const pruefen = (ereignis) => {
    if (ereignis.isTrusted && ereignis.key !== "Escape") melden();
  };
  addEventListener("pointerdown", pruefen, { capture: true });
  addEventListener("keydown", pruefen, { capture: true });
};
