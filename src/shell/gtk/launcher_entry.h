// The downloads' indicator on Linux: the launcher-entry interface on the session bus that
// docks and task managers read for a program's launcher (GNOME's docks, KDE Plasma's task
// manager). Nothing is drawn in the window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shell/progress.h"

namespace shell::gtk {

// The object path the signals are sent from, made of the desktop id ("a.b-c.d" gives
// "/a/b_c/d"); docks take the program from the signal's application URI, not the path.
std::string launcher_entry_path(std::string_view desktop_id);

// Sends "Update" of com.canonical.Unity.LauncherEntry for application://<desktop id>.desktop
// on each change. Connects to the session bus on first use, without waiting and without
// starting one; without a session bus it shows nothing. Event-loop thread only.
std::unique_ptr<ProgressSink> make_launcher_entry(const std::string& desktop_id);

}  // namespace shell::gtk
