// The wire of the script bridge between transport.js and the backend. A call is the JSON
// object {"call": id, "command": text, "arguments": text, "origin": text} as the page's
// bridge script made the two texts (the name as a JSON string literal, the arguments'
// JSON), with the origin the document had when the transport was set up; the reply
// is {"call": id, "ok": resolved, "value": the shell's JSON value}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::win32 {

struct BridgeCall {
  std::string id;
  std::string command_literal;
  std::string arguments;
  std::string origin;      // the sending document's, as its transport read it ("null": opaque)
  bool unloading = false;  // sent from its pagehide or unload handlers, or after them
};

// nullopt when the message is no bridge call: without an id there is no one to answer. A
// name or arguments that are not texts (a page posting past our script) travel as nothing.
std::optional<BridgeCall> parse_bridge_call(std::string_view json);
// `value` is a JSON text, as the shell's reply always is.
std::string bridge_reply(std::string_view id, bool resolved, std::string_view value);
// A JSON array of two texts, for handing texts to a page script.
std::string bridge_text_pair(std::string_view first, std::string_view second);

}  // namespace shell::win32
