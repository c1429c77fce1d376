// Stand-in for the compiled-in configuration until the real one is merged.
#pragma once
#include <expected>
#include "shell/shell.h"
namespace konfiguration {
std::expected<shell::Context, shell::Error> konfiguration_erstellen();
}
