// What the command line asks of the program before any window: a start, or only its usage
// text or its version.
#pragma once

#include <span>
#include <string>

namespace hauptprogramm {

enum class Auftrag { Starten, HilfeZeigen, VersionZeigen };

// The first "--help" or "-h" (HilfeZeigen) or "--version" or "-V" (VersionZeigen) in the
// argument list decides; without one the program starts. Compared exactly, as "--adresse"
// is, and from the first element on, which adresse_bestimmen does not skip either. The
// element after each separate "--adresse" is that option's value, whatever it says, and
// is never read as a request of its own. Every other argument is left to the start.
Auftrag auftrag_bestimmen(std::span<const std::string> argumente);

// The short German usage text, ending with a line break.
std::string hilfetext();

// "feldmark-studio-app-huelle 0.1.0" with the version of the build, and a line break.
std::string versionstext();

}  // namespace hauptprogramm
