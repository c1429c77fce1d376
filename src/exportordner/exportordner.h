// The export folder: where the web app's downloads go, remembered across runs, read and
// chosen by the page, offered in the "File" menu. What start-up registers with the window
// shell; everything else is intern.h's.
#pragma once

#include <expected>
#include <string_view>

#include "shell/shell.h"

namespace exportordner {

// The set-up step's part: creates the menu entry and the export folder state and
// registers the state; returns the menu to install.
std::expected<shell::Menu, shell::Error> einrichten(shell::App& app);
// The menu-event handler: the entry opens the folder dialog; other ids are not ours.
void menue_ereignis(shell::App& app, std::string_view id);
// The command handler for exportordner_lesen and exportordner_waehlen. Declines what is
// not ours.
bool befehle_verteilen(shell::App& app, shell::Invocation& aufruf);
// The main window's download hook: every download into the export folder.
shell::DownloadHook download_hook();

}  // namespace exportordner
