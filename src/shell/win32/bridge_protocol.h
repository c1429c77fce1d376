// The wire of the script bridge between transport.js and the backend: a call is a JSON
// object {"apphuelle": id, "befehl": name, "argumente": JSON text}; the reply carries the
// same id with "antwort" (the result's JSON) or "ablehnung" (the refusal text).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::win32 {

struct BridgeCall {
  std::string id;
  std::string command;
  std::string arguments_json;
};

// nullopt when the message is no bridge call: without an id there is no one to answer.
std::optional<BridgeCall> parse_bridge_call(std::string_view json);
std::string bridge_resolution(std::string_view id, std::string_view result_json);
std::string bridge_rejection(std::string_view id, std::string_view text);

}  // namespace shell::win32
