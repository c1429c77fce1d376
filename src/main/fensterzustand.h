// The main window's size, place, maximized state and zoom from one run to the next, in a
// file of its own beside the export folder's ("fenster-zustand.txt"); the shell's text
// format and rules (shell/placement.h), the product's file and lines.
#pragma once

#include <optional>
#include <string_view>

#include "shell/shell.h"

namespace hauptprogramm {

inline constexpr std::string_view FENSTERDATEI = "fenster-zustand.txt";

// The state of the last run; nullopt without one. A file that is there but holds no state
// of ours gets one message line (and is replaced at the next write); a missing one none.
std::optional<shell::WindowState> fensterzustand_lesen(const shell::App& app);

// Writes each state the shell hands over into the file, whole or not at all; a failure is
// one message line.
shell::WindowStateSink fensterzustand_merker(const shell::App& app);

}  // namespace hauptprogramm
