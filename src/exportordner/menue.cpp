// The export folder's menu entry, and the set-up of the whole component.
#include "exportordner/intern.h"

namespace exportordner {

std::expected<shell::Menu, shell::Error> einrichten(shell::App& app) {
  // The remembered folder, and the label of the folder in force with it.
  auto gemerkt = gemerkten_ordner_lesen(app);
  // The entry.
  auto eintrag = app.create_menu_item(std::string(EINTRAG_ID),
                                      eintragstext(ordner_in_kraft(app, gemerkt)), true);
  // The standard menu and its top-level items.
  shell::Menu menue = app.default_menu();
  // At the top of the first "File" submenu, followed by a separator; without one the
  // entry exists but is shown nowhere.
  for (const auto& punkt : menue.top_level_items()) {
    auto* untermenue = std::get_if<std::shared_ptr<shell::Submenu>>(&punkt);
    if (!untermenue) continue;
    if ((*untermenue)->id() != shell::SUBMENU_FILE) continue;
    if (auto r = (*untermenue)->insert(eintrag, 0); !r) return std::unexpected(r.error());
    if (auto r = (*untermenue)->insert(app.create_separator(), 1); !r)
      return std::unexpected(r.error());
    break;
  }
  // The state, registered only now that nothing can fail any more.
  // A second set-up would leave an entry whose label no choice ever changes.
  std::shared_ptr<ExportOrdnerZustand> zustand(
      new ExportOrdnerZustand(eintrag, std::move(gemerkt)));
  if (!app.manage(std::move(zustand)))
    return std::unexpected(
        shell::Error{shell::ErrorKind::Application, "Export-Ordner-Zustand ist schon registriert"});
  // What killed runs left is cleared off the loop: a slow folder must not hold the window
  // back.
  app.spawn([app, zustand = app.state<ExportOrdnerZustand>()] { reste_entfernen(app, *zustand); });
  // The menu, for start-up to install.
  return menue;
}

void menue_ereignis(shell::App& app, std::string_view id) {
  // Any other id is not ours; ours exists only once set-up has registered the state.
  if (id != EINTRAG_ID) return;
  auto zustand = app.state<ExportOrdnerZustand>();
  if (!zustand) return;
  // The dialog runs on a thread of its own, and so does the choice; the loop goes on. With
  // the most dialogs open already the entry opens none.
  (void)app.pick_folder(ordner_dialog(app, *zustand),
                        [app, zustand](std::optional<Path> ordner) mutable {
                          if (ordner) zustand->ordner_setzen(app, *ordner);
                        });
}

}  // namespace exportordner
