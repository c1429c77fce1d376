// The script bridge's rules, as every backend gets them: which address the access check
// sees for a caller, how names and arguments arrive, and how every call is answered.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "shell/protocol.h"
#include "tests/headless/headless.h"
#include "unicode/codec.h"

namespace {

using headless::Answer;
using headless::Harness;

// The document's origin is its address's, or, for an address without one of its own
// (about:srcdoc, about:blank), the test page's, which such a frame inherits.
shell::Caller frame(std::string document, bool top, std::optional<bool> same_origin = {},
                    std::string top_address = {}, std::optional<std::string> origin = {}) {
  shell::Caller caller;
  caller.window = caller.webview = "haupt";
  if (!origin) {
    auto parsed = url::parse(document);
    origin = parsed && parsed->origin() != "null" ? parsed->origin() : "http://127.0.0.1:8100";
  }
  caller.document_origin = *std::move(origin);
  caller.document_address = std::move(document);
  caller.top_frame = top;
  caller.same_origin_as_top = same_origin;
  caller.top_address = std::move(top_address);
  return caller;
}

TEST(CallingPage, TheFramesOwnAddressWhenItCountsAsThePage) {
  const std::string top = "http://127.0.0.1:8100/haupt";
  struct Case {
    const char* name;
    shell::Caller caller;
    std::optional<std::string> page;  // href the access check sees; nullopt: none
  } cases[] = {
      {"top frame", frame("http://127.0.0.1:8100/haupt?x#y", true),
       "http://127.0.0.1:8100/haupt?x#y"},
      {"top frame, parsed once into its serialization", frame("HTTP://LOCALHOST:8100", true),
       "http://localhost:8100/"},
      {"top frame without an address", frame("", true), std::nullopt},
      {"top frame, not a URL", frame("kein url", true), std::nullopt},
      // The engine's verdict on the origin decides; the address is the child's own, so
      // documents that inherit the origin keep their own addresses.
      {"same-origin child", frame("http://127.0.0.1:8100/rahmen", false, true),
       "http://127.0.0.1:8100/rahmen"},
      {"same-origin about:srcdoc", frame("about:srcdoc", false, true), "about:srcdoc"},
      {"same-origin about:blank", frame("about:blank", false, true), "about:blank"},
      {"same-origin blob:", frame("blob:http://127.0.0.1:8100/0b1d", false, true),
       "blob:http://127.0.0.1:8100/0b1d"},
      {"child of another origin", frame("http://localhost:8100/rahmen", false, false),
       std::nullopt},
      {"child with an opaque origin at a listed address",
       frame("http://127.0.0.1:8100/rahmen", false, false), std::nullopt},
      // Without the engine's verdict: the two addresses' origins.
      {"no verdict, same origin", frame("http://127.0.0.1:8100/a", false, {}, top),
       "http://127.0.0.1:8100/a"},
      {"no verdict, other port", frame("http://127.0.0.1:8101/a", false, {}, top), std::nullopt},
      {"no verdict, opaque origin", frame("about:srcdoc", false, {}, "about:srcdoc"), std::nullopt},
      {"no verdict, no top address", frame("http://127.0.0.1:8100/a", false), std::nullopt},
      // A sandboxed document has an opaque origin at whatever address it has; with
      // allow-same-origin it keeps its address's origin and counts as before.
      {"top frame, opaque origin at a listed address",
       frame("http://127.0.0.1:8100/hochgeladen", true, {}, {}, "null"), std::nullopt},
      {"top frame, sandboxed with allow-same-origin",
       frame("http://127.0.0.1:8100/hochgeladen", true, {}, {}, "http://127.0.0.1:8100"),
       "http://127.0.0.1:8100/hochgeladen"},
      {"no verdict, opaque origin at the top's address",
       frame("http://127.0.0.1:8100/a", false, {}, top, "null"), std::nullopt},
      {"engine's verdict, opaque origin", frame("http://127.0.0.1:8100/a", false, true, {}, "null"),
       std::nullopt},
      {"no origin from the engine", frame("http://127.0.0.1:8100/a", true, {}, {}, ""),
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto page = shell::calling_page(c.caller);
    std::optional<std::string> got;
    if (page) got = std::string(page->href());
    EXPECT_EQ(got, c.page) << c.name;
  }
}

TEST(SentByPresentDocument, AMessageOfTheOldDocumentAfterAForeignOneArrived) {
  struct Case {
    const char* name;
    const char* source;
    const char* present;
    bool kept;
  } cases[] = {
      {"present not known", "http://127.0.0.1:8100/", "", true},
      {"the same document", "http://127.0.0.1:8100/a", "http://127.0.0.1:8100/a", true},
      {"same origin, another path", "http://127.0.0.1:8100/a", "http://127.0.0.1:8100/b#x", true},
      {"same address without an origin", "about:srcdoc", "about:srcdoc", true},
      {"a foreign document arrived", "http://127.0.0.1:8100/", "https://example.org/", false},
      {"another port", "http://127.0.0.1:8100/", "http://127.0.0.1:8101/", false},
      {"the shell's own page arrived", "http://127.0.0.1:8100/", "about:blank", false},
      {"not a URL", "kein url", "http://127.0.0.1:8100/", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::sent_by_present_document(c.source, c.present), c.kept) << c.name;
}

// The rule's cases live in one table that the page's half (transport.js, under node) is
// tested against too, so that the two halves cannot drift apart.
TEST(Wire, CommandNamesArriveWholeAsScalarValueStrings) {
  using shell::protocol::command_from_wire;
  std::ifstream file(COMMAND_NAMES_TABLE, std::ios::binary);
  ASSERT_TRUE(file) << COMMAND_NAMES_TABLE;
  const auto table = nlohmann::json::parse(file);
  ASSERT_FALSE(table.empty());
  for (const auto& c : table)
    EXPECT_EQ(command_from_wire(c.at("literal").get<std::string>()),
              c.at("name").get<std::string>())
        << c.at("case").get<std::string>();
  // Bytes that are not UTF-8 exist only on this side; a page's script cannot make them.
  struct Case {
    std::string_view literal;
    std::string name;
  } bytes[] = {
      {"\"a\xFF\"", "a\xEF\xBF\xBD"},
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : bytes) EXPECT_EQ(command_from_wire(c.literal), c.name) << c.literal;
}

TEST(Wire, EveryJsonEncodingOfANameDecodesToIt) {
  // Every ASCII character (controls and the escaped ones included) and characters of each
  // UTF-8 length, as a JSON writer may escape them or not.
  std::string name;
  for (int c = 0; c < 0x80; ++c) name.push_back(static_cast<char>(c));
  name += "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD";
  for (bool ascii : {false, true}) {
    std::string literal = nlohmann::json(name).dump(-1, ' ', ascii);
    EXPECT_EQ(shell::protocol::command_from_wire(literal), name) << literal;
  }
}

TEST(Wire, ArgumentsOverOneMebibyteAreDropped) {
  using shell::protocol::arguments_to_carry;
  std::string limit(shell::protocol::MAX_ARGUMENT_BYTES, 'x');
  EXPECT_EQ(arguments_to_carry(limit).size(), limit.size());
  EXPECT_EQ(arguments_to_carry(limit + "x"), "");
  EXPECT_EQ(arguments_to_carry("{}"), "{}");
}

std::string repeated(std::string_view piece, std::size_t times, std::string_view lead = {}) {
  std::string out(lead);
  out.reserve(lead.size() + piece.size() * times);
  for (std::size_t k = 0; k < times; ++k) out += piece;
  return out;
}

// A name is cut like the arguments, at the last whole character within the limit, however
// the limit falls into a character of two, three or four bytes.
TEST(Wire, CommandNamesOverOneMebibyteAreCutAtACharacterBoundary) {
  using shell::protocol::command_to_carry;
  constexpr std::size_t limit = shell::protocol::MAX_ARGUMENT_BYTES;
  struct Case {
    const char* name;
    std::string command;
    std::size_t carried;  // bytes of the cut name
  } cases[] = {
      {"at the limit", std::string(limit, 'x'), limit},
      {"one over", std::string(limit + 1, 'x'), limit},
      {"10 MiB", std::string(10 * limit, 'x'), limit},
      {"two-byte character ends at the limit", repeated("é", limit), limit},
      {"limit inside a two-byte character", repeated("é", limit, "x"), limit - 1},
      {"limit after a three-byte character's first byte", repeated("€", limit), limit - 1},
      {"limit after a three-byte character's second byte", repeated("€", limit, "xx"), limit - 2},
      {"limit inside a four-byte character", repeated("😀", limit, "x"), limit - 3},
      {"short", "exportordner_lesen", 18},
  };
  for (const auto& c : cases) {
    std::string_view cut = command_to_carry(c.command);
    EXPECT_EQ(cut.size(), c.carried) << c.name;
    EXPECT_EQ(cut, std::string_view(c.command).substr(0, c.carried)) << c.name;
    EXPECT_EQ(unicode::to_scalar_value_string(cut), cut) << c.name << ": whole characters";
  }
}

// In the page's process the literal is cut to the literal of the cut name, which the shell
// reads back as that name; a literal within the limit travels as it is.
TEST(Wire, CommandLiteralsOverTheLimitTravelAsTheirCutName) {
  using shell::protocol::command_from_wire;
  using shell::protocol::command_literal_to_carry;
  using shell::protocol::command_to_carry;
  constexpr std::size_t limit = shell::protocol::MAX_ARGUMENT_BYTES;
  const std::string within = "\"" + std::string(limit - 2, 'x') + "\"";
  EXPECT_EQ(command_literal_to_carry(within), within);
  EXPECT_EQ(command_literal_to_carry("kein Literal"), "kein Literal");
  for (const std::string& literal : {
           "\"" + repeated("é", 5 * limit) + "\"",
           "\"" + repeated("\\u00e9", limit) + "\"",                 // escapes of é
           "\"" + repeated("\\u0000\\\"\\\\\\ud800", limit) + "\"",  // NUL, quote, backslash, lone
           repeated("é", limit),                                     // not a literal
       }) {
    std::string carried = command_literal_to_carry(literal);
    std::string name = command_from_wire(literal);
    EXPECT_EQ(command_from_wire(carried), command_to_carry(name)) << literal.substr(0, 20);
    EXPECT_LE(command_from_wire(carried).size(), limit);
    EXPECT_LE(carried.size(), 6 * limit + 2);
  }
}

// Admits exactly one address and records what it was asked.
class OneAddress final : public shell::AccessCheck {
 public:
  std::optional<std::string> refuse(std::string_view command, std::string_view, std::string_view,
                                    const std::optional<url::Url>& page) const override {
    std::lock_guard lock(mutex_);
    seen_.push_back(page ? std::string(page->href()) : "(keine)");
    if (page && page->href() == "http://127.0.0.1:8100/") return std::nullopt;
    return shell::protocol::refusal_text(command);
  }
  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> seen_;
};

struct Bridge {
  // What the command handler got (command, arguments), and how each test command answers.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> handled;
  std::shared_ptr<OneAddress> access = std::make_shared<OneAddress>();
  Harness h{{}, builder(), access};

  shell::Builder builder() {
    shell::Builder b;
    b.commands([this](shell::App& app, shell::Invocation& call) {
      {
        std::lock_guard lock(mutex);
        handled.emplace_back(call.command, call.arguments_json);
      }
      if (call.command == "json") call.responder->resolve(R"({"name": "ä", "pfad": ""})");
      if (call.command == "kein_json") call.responder->resolve("{nicht json");
      if (call.command == "zweimal") {
        call.responder->reject("erste");
        call.responder->resolve("{}");
      }
      if (call.command == "spaeter")  // answered from a background task
        app.spawn([r = call.responder] { r->resolve("[1]"); });
      // "fallengelassen": dropped unanswered, on a thread of its own.
      if (call.command == "fallengelassen") app.spawn([r = std::move(call.responder)] {});
      return call.command != "unbekannt";
    });
    return b;
  }

  Answer call(std::string literal, std::string arguments = "{}",
              shell::Caller caller = frame("http://127.0.0.1:8100/", true)) {
    return h.backend()
        .call(h.app(), std::move(caller), std::move(literal), std::move(arguments))
        .get();
  }
};

std::string refused(std::string_view command_json_body) {
  return "\"Command " + std::string(command_json_body) + " not allowed by ACL\"";
}

TEST(Reply, EveryCallIsAnsweredOnceOnTheLoopWithAJsonText) {
  Bridge b;
  struct Case {
    const char* name;
    std::string literal;
    bool resolved;
    std::string json;
  } cases[] = {
      {"resolved, written again as JSON, escaping only what JSON requires", R"("json")", true,
       R"({"name":"ä","pfad":""})"},
      {"an answer that is not JSON gets the refusal", R"("kein_json")", false,
       refused("kein_json")},
      {"the first answer counts", R"("zweimal")", false, R"("erste")"},
      {"answered from a background task", R"("spaeter")", true, "[1]"},
      {"dropped unanswered: the refusal", R"("fallengelassen")", false, refused("fallengelassen")},
      {"declined by the handler", R"("unbekannt")", false, R"("Command unbekannt not found")"},
  };
  for (const auto& c : cases) {
    Answer a = b.call(c.literal);
    EXPECT_EQ(a.resolved, c.resolved) << c.name;
    EXPECT_EQ(a.json, c.json) << c.name;
    EXPECT_TRUE(a.on_loop_thread) << c.name;
  }
}

TEST(Reply, RefusedCallsNameTheCommandAsSentAndNeverReachTheHandler) {
  Bridge b;
  // A NUL and a lone surrogate stay part of the name, so the name is simply unknown.
  Answer nul = b.call(R"("json\u0000xyz")", "{}", frame("http://localhost:8101/", true));
  EXPECT_FALSE(nul.resolved);
  EXPECT_EQ(nul.json, refused("json\\u0000xyz"));
  Answer surrogate = b.call(R"("json\ud800")", "{}", frame("http://localhost:8101/", true));
  EXPECT_EQ(surrogate.json, refused("json\uFFFD"));
  // A caller whose frame does not count as the page has no address.
  Answer child = b.call(R"("json")", "{}", frame("http://127.0.0.1:8100/", false, false));
  EXPECT_EQ(child.json, refused("json"));
  EXPECT_TRUE(b.handled.empty());
  EXPECT_EQ(b.access->seen(), (std::vector<std::string>{"http://localhost:8101/",
                                                        "http://localhost:8101/", "(keine)"}));
}

// A name the page sent past our transport, or through a backend that cannot act in the
// page's process, is cut all the same before the refusal is built.
TEST(Reply, TheRefusalOfAVeryLongNameNamesTheCutName) {
  Bridge b;
  constexpr std::size_t limit = shell::protocol::MAX_ARGUMENT_BYTES;
  Answer a =
      b.call("\"" + repeated("é", 5 * limit) + "\"", "{}", frame("http://localhost:8101/", true));
  EXPECT_FALSE(a.resolved);
  EXPECT_EQ(a.json, refused(repeated("é", limit / 2)));
}

// However the page's name escapes, the refusal stays near the limit: é as itself, not as
// \u00e9; controls and quotes only as far as their escapes fit.
TEST(Reply, TheRefusalStaysNearTheLimit) {
  Bridge b;
  constexpr std::size_t limit = shell::protocol::MAX_ARGUMENT_BYTES;
  const std::size_t frame_bytes = refused("").size();
  struct Case {
    const char* name;
    std::string literal;
    std::string quoted;  // what the refusal quotes of the name
  } cases[] = {
      {"10 MiB", "\"" + std::string(10 * limit, 'x') + "\"", std::string(limit, 'x')},
      {"1 MiB of é", "\"" + repeated("é", limit / 2) + "\"", repeated("é", limit / 2)},
      {"1 MiB of NUL", "\"" + repeated("\\u0000", limit) + "\"", repeated("\\u0000", limit / 6)},
      {"1 MiB of quotes", "\"" + repeated("\\\"", limit) + "\"", repeated("\\\"", limit / 2)},
  };
  for (const auto& c : cases) {
    Answer a = b.call(c.literal, "{}", frame("http://localhost:8101/", true));
    EXPECT_EQ(a.json, refused(c.quoted)) << c.name;
    EXPECT_LE(a.json.size(), limit + frame_bytes) << c.name;
  }
}

TEST(Wire, EscapedPrefix) {
  using shell::protocol::escaped_prefix;
  struct Case {
    std::string text;
    std::size_t limit;
    std::string prefix;
  } cases[] = {
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"é€😀", 9, "é€😀"},
      {"é€😀", 8, "é€"},
      {"a\"b", 3, "a\""},
      {"a\"b", 2, "a"},
      {"\n\x01", 8, "\n\x01"},
      {"\n\x01", 7, "\n"},
      {"a\xFF"
       "b",
       4, "a\xFF"},
      {"a\xFF"
       "b",
       3, "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped_prefix(c.text, c.limit), c.prefix) << c.text;
}

TEST(Reply, ArgumentsOverTheLimitDoNotReachTheCommand) {
  Bridge b;
  std::string huge = "\"" + std::string(shell::protocol::MAX_ARGUMENT_BYTES, 'x') + "\"";
  EXPECT_TRUE(b.call(R"("json")", huge).resolved);
  EXPECT_TRUE(b.call(R"("json")", R"({"a":1})").resolved);
  std::lock_guard lock(b.mutex);
  ASSERT_EQ(b.handled.size(), 2u);
  EXPECT_EQ(b.handled[0].second, "");
  EXPECT_EQ(b.handled[1].second, R"({"a":1})");
}

// A call waiting for its answer holds the application weakly: a responder kept past the
// end (by a command's task that never answers, say) must not keep the application, and
// with it the backend and its windows, alive. An answer given after the end goes nowhere.
TEST(Reply, APendingCallDoesNotKeepTheApplicationAlive) {
  std::shared_ptr<shell::Responder> pending;
  std::weak_ptr<shell::detail::AppCore> core;
  std::future<Answer> answer;
  {
    shell::Builder builder;
    builder.commands([&](shell::App&, shell::Invocation& call) {
      pending = call.responder;
      return true;
    });
    Harness h({}, std::move(builder));
    core = h.app().weak_core();
    answer = h.backend().call(h.app(), frame("http://127.0.0.1:8100/", true), R"("warten")");
    h.wait_idle();
    ASSERT_TRUE(pending);
  }
  EXPECT_TRUE(core.expired());
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  pending->resolve("[1]");
  // The backend's sender was let go without being called.
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_THROW(answer.get(), std::future_error);
}

}  // namespace
