#include "shell/win32/bridge_protocol.h"

#include <nlohmann/json.hpp>

#include "shell/protocol.h"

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
  // The id comes back in the reply: cut as a refused name is, so that a page's megabytes of
  // id are not echoed (a cut id matches no call of the page, which the page did not make).
  std::string whole = id->get<std::string>();
  std::string cut(shell::protocol::escaped_prefix(whole, shell::protocol::MAX_ARGUMENT_BYTES));
  return BridgeCall{std::move(cut), text_of(message, "command"), text_of(message, "arguments"),
                    text_of(message, "origin"),
                    message.contains("unloading") && message["unloading"] == true};
}

std::string bridge_reply(std::string_view id, bool resolved, std::string_view value) {
  return "{\"call\":" + json_text(id) + ",\"ok\":" + (resolved ? "true" : "false") +
         ",\"value\":" + std::string(value) + "}";
}

std::string bridge_text_pair(std::string_view first, std::string_view second) {
  return "[" + json_text(first) + "," + json_text(second) + "]";
}

}  // namespace shell::win32
