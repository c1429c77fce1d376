// The stand-in's line to the mapping process that drives Chromium: one JSON object a line
// over TCP on 127.0.0.1, in both directions. What arrives is queued by a reader thread and
// taken on the UI thread, which a posted message wakes, so that every COM event the
// stand-in fires from it runs on the thread the program made its objects on.
#pragma once

#include <windows.h>

#include <nlohmann/json.hpp>
#include <optional>

namespace standin::channel {

// Connects, once (a later call keeps the line); `window` gets `message` whenever a line
// has arrived.
bool open(int port, HWND window, UINT message);

void send(const nlohmann::json& message);

// The next line that arrived, if any.
std::optional<nlohmann::json> take();

}  // namespace standin::channel
