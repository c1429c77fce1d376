// Names that two parts of the program must spell alike: the commands the export folder
// answers and the policy admits, and the window the main window is created as and the
// policy admits. Defined here once.
#pragma once

#include <string_view>

namespace konfiguration {

inline constexpr std::string_view BEFEHL_LESEN = "exportordner_lesen";
inline constexpr std::string_view BEFEHL_WAEHLEN = "exportordner_waehlen";
inline constexpr std::string_view FENSTER_HAUPT = "haupt";

}  // namespace konfiguration
