#include "shell/win32/bridge_protocol.h"

#include <nlohmann/json.hpp>

namespace shell::win32 {

std::optional<BridgeCall> parse_bridge_call(std::string_view json) {
  auto message = nlohmann::json::parse(json, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto id = message.find("apphuelle");
  if (id == message.end() || !id->is_string()) return std::nullopt;
  BridgeCall call;
  call.id = id->get<std::string>();
  // A name that is not a text is no command of anybody's; the access check refuses it.
  if (auto command = message.find("befehl"); command != message.end() && command->is_string())
    call.command = command->get<std::string>();
  if (auto arguments = message.find("argumente");
      arguments != message.end() && arguments->is_string())
    call.arguments_json = arguments->get<std::string>();
  return call;
}

std::string bridge_resolution(std::string_view id, std::string_view result_json) {
  // The result is JSON already; a text that is not would break the page's reply.
  auto result = nlohmann::json::parse(result_json, nullptr, false);
  if (result.is_discarded()) result = nullptr;
  return nlohmann::json{{"apphuelle", id}, {"antwort", result}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string bridge_rejection(std::string_view id, std::string_view text) {
  return nlohmann::json{{"apphuelle", id}, {"ablehnung", text}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace shell::win32
