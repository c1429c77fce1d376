// The backend's side of the bridge's wire: what counts as a call, and the reply's form.
#include "shell/win32/bridge_protocol.h"

#include <gtest/gtest.h>

namespace {

using shell::win32::bridge_reply;
using shell::win32::BridgeCall;
using shell::win32::parse_bridge_call;

TEST(ParseBridgeCall, TakesTheTextsAsTheBridgeScriptMadeThem) {
  struct Case {
    const char* message;
    std::optional<BridgeCall> call;
  } cases[] = {
      {R"({"apphuelle":"a:1","befehl":"\"exportordner_lesen\"","argumente":"{}"})",
       BridgeCall{"a:1", R"("exportordner_lesen")", "{}"}},
      // A NUL inside the literal's text stays where the bridge script put it.
      {R"({"apphuelle":"a:2","befehl":"\"x\\u0000y\"","argumente":""})",
       BridgeCall{"a:2", R"("x\u0000y")", ""}},
      // Posted past our script: what is not a text travels as nothing.
      {R"({"apphuelle":"a:3","befehl":7,"argumente":{"a":1}})", BridgeCall{"a:3", "", ""}},
      {R"({"apphuelle":"a:4"})", BridgeCall{"a:4", "", ""}},
      // Without an id nobody could be answered: no call at all.
      {R"({"befehl":"\"exportordner_lesen\""})", std::nullopt},
      {R"({"apphuelle":5,"befehl":"\"x\""})", std::nullopt},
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
  }
}

TEST(BridgeReply, CarriesTheIdAndTheShellsValue) {
  EXPECT_EQ(bridge_reply("d:1", true, R"({"name":"Downloads","pfad":""})"),
            R"({"apphuelle":"d:1","ok":true,"wert":{"name":"Downloads","pfad":""}})");
  EXPECT_EQ(bridge_reply("d:\"2", false, R"("Command x not allowed by ACL")"),
            R"({"apphuelle":"d:\"2","ok":false,"wert":"Command x not allowed by ACL"})");
}

}  // namespace
