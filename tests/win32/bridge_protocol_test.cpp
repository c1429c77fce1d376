// The backend's side of the bridge's wire: what counts as a call, and the reply's form.
#include "shell/win32/bridge_protocol.h"

#include <gtest/gtest.h>

#include <tuple>

#include "shell/protocol.h"

namespace {

using shell::win32::bridge_reply;
using shell::win32::BridgeCall;
using shell::win32::parse_bridge_call;

TEST(ParseBridgeCall, TakesTheTextsAsTheBridgeScriptMadeThem) {
  struct Case {
    const char* message;
    std::optional<BridgeCall> call;
  } cases[] = {
      {R"({"call":"a:1","command":"\"exportordner_lesen\"","arguments":"{}",)"
       R"("origin":"http://127.0.0.1:8100"})",
       BridgeCall{"a:1", R"("exportordner_lesen")", "{}", "http://127.0.0.1:8100"}},
      {R"({"call":"a:0","command":"\"x\"","arguments":"{}","origin":"null"})",
       BridgeCall{"a:0", R"("x")", "{}", "null"}},
      // A NUL inside the literal's text stays where the bridge script put it.
      {R"({"call":"a:2","command":"\"x\\u0000y\"","arguments":""})",
       BridgeCall{"a:2", R"("x\u0000y")", "", ""}},
      // Posted past our script: what is not a text travels as nothing.
      {R"({"call":"a:3","command":7,"arguments":{"a":1},"origin":null})",
       BridgeCall{"a:3", "", "", ""}},
      {R"({"call":"a:4"})", BridgeCall{"a:4", "", "", ""}},
      // Without an id nobody could be answered: no call at all.
      {R"({"command":"\"exportordner_lesen\""})", std::nullopt},
      {R"({"call":5,"command":"\"x\""})", std::nullopt},
      {R"("exportordner_lesen")", std::nullopt},
      {"{kein JSON", std::nullopt},
  };
  for (const auto& c : cases) {
    auto call = parse_bridge_call(c.message);
    ASSERT_EQ(call.has_value(), c.call.has_value()) << c.message;
    if (!call) continue;
    EXPECT_EQ(call->id, c.call->id) << c.message;
    EXPECT_EQ(call->command_literal, c.call->command_literal) << c.message;
    EXPECT_EQ(call->arguments, c.call->arguments) << c.message;
    EXPECT_EQ(call->origin, c.call->origin) << c.message;
  }
}

// The id comes back in the reply: a page's megabytes of id are cut as a refused name is,
// where their JSON escaping reaches the limit.
TEST(ParseBridgeCall, CutsTheIdAndReadsTheUnloadingMark) {
  constexpr std::size_t limit = shell::protocol::MAX_ARGUMENT_BYTES;
  for (const auto& [name, piece, kept] : {std::tuple{"10 MiB", std::string("x"), limit},
                                          std::tuple{"NULs", std::string("\\u0000"), limit / 6}}) {
    std::string id;
    for (std::size_t i = 0; i < 10 * limit; ++i) id += piece;
    auto call = parse_bridge_call(R"({"call":")" + id + R"(","unloading":true})");
    ASSERT_TRUE(call) << name;
    EXPECT_EQ(call->id.size(), kept) << name;
    EXPECT_TRUE(call->unloading) << name;
  }
  EXPECT_FALSE(parse_bridge_call(R"({"call":"a","unloading":"ja"})")->unloading);
}

TEST(BridgeReply, CarriesTheIdAndTheShellsValue) {
  EXPECT_EQ(bridge_reply("d:1", true, R"({"name":"Downloads","pfad":""})"),
            R"({"call":"d:1","ok":true,"value":{"name":"Downloads","pfad":""}})");
  EXPECT_EQ(bridge_reply("d:\"2", false, R"("Command x not allowed by ACL")"),
            R"({"call":"d:\"2","ok":false,"value":"Command x not allowed by ACL"})");
}

}  // namespace
