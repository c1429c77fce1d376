// The product's published page interface: window.AppHuelle.aufrufen and the namespaces of
// its facilities, over the shell's neutral transport (window.__appHuelleSenden).
#pragma once

#include <string>
#include <vector>

namespace seitenskripte {

// The three scripts of the global bridge, in injection order: the bridge's own, then the
// dialog and opener facilities' namespaces.
std::vector<std::string> globale_skripte();

}  // namespace seitenskripte
