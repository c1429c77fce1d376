#include "shell/win32/bridge_protocol.h"

#include <nlohmann/json.hpp>

namespace shell::win32 {

namespace {

std::string text_of(const nlohmann::json& message, const char* key) {
  auto found = message.find(key);
  return found != message.end() && found->is_string() ? found->get<std::string>() : "";
}

std::string json_text(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<BridgeCall> parse_bridge_call(std::string_view json) {
  auto message = nlohmann::json::parse(json, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto id = message.find("call");
  if (id == message.end() || !id->is_string()) return std::nullopt;
  return BridgeCall{id->get<std::string>(), text_of(message, "command"),
                    text_of(message, "arguments"), text_of(message, "origin")};
}

std::string bridge_reply(std::string_view id, bool resolved, std::string_view value) {
  return "{\"call\":" + json_text(id) + ",\"ok\":" + (resolved ? "true" : "false") +
         ",\"value\":" + std::string(value) + "}";
}

std::string bridge_text_pair(std::string_view first, std::string_view second) {
  return "[" + json_text(first) + "," + json_text(second) + "]";
}

}  // namespace shell::win32
