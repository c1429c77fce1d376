#include "config/zugriff.h"

#include <gtest/gtest.h>

#include "config/adressen.h"
#include "config/namen.h"

namespace konfiguration {
namespace {

using policy::AccessPolicy;
using policy::GrantEntry;

std::shared_ptr<const AccessPolicy> policy() {
  static const auto p = [] {
    auto frontend = url::parse(ADRESSE_BETA);
    auto built = zugriff_erstellen(*frontend);
    EXPECT_TRUE(built.has_value()) << built.error().text;
    return *built;
  }();
  return p;
}

// The calling page as the shell hands it to the policy.
std::optional<url::Url> seite(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed) return std::nullopt;
  return *std::move(parsed);
}

struct Call {
  std::string_view command;
  std::string_view window;
  std::string_view page;
  // Admitted calls: the grant entries that match, by their position 1..5 in the table.
  std::vector<int> entries;  // empty: refused
};

const Call kCalls[] = {
    // The four origins and own content, in window haupt.
    {BEFEHL_LESEN, "haupt", "https://beta.orvane.app/", {1, 2}},
    {BEFEHL_WAEHLEN, "haupt", "https://beta.orvane.app/projekte/7?ansicht=liste#oben", {1, 2}},
    {BEFEHL_LESEN, "haupt", "https://beta.orvane.app:443/", {1, 2}},
    {BEFEHL_LESEN, "haupt", "HTTPS://BETA.ORVANE.APP/x", {1, 2}},
    {BEFEHL_LESEN, "haupt", "https://beta.orvane.app", {1, 2}},
    {BEFEHL_WAEHLEN, "haupt", "https://test.orvane.app/", {3}},
    {BEFEHL_LESEN, "haupt", "https://test.orvane.app/a/b?c", {3}},
    {BEFEHL_LESEN, "haupt", "http://127.0.0.1:8100/?vorschau=1", {4}},
    {BEFEHL_WAEHLEN, "haupt", "http://127.0.0.1:8100/?vorschau=1", {4}},
    {BEFEHL_LESEN, "haupt", "http://localhost:8100/", {5}},
    {BEFEHL_WAEHLEN, "haupt", "http://localhost:8100/tief/im/baum.html#x", {5}},
    // Same hosts elsewhere: other port, other scheme, explicit non-default port.
    {BEFEHL_LESEN, "haupt", "http://127.0.0.1:8101/", {}},
    {BEFEHL_LESEN, "haupt", "http://localhost:8101/", {}},
    {BEFEHL_LESEN, "haupt", "http://localhost/", {}},
    {BEFEHL_LESEN, "haupt", "https://127.0.0.1:8100/", {}},
    {BEFEHL_LESEN, "haupt", "http://[::1]:8100/", {}},
    {BEFEHL_LESEN, "haupt", "http://beta.orvane.app/", {}},
    {BEFEHL_LESEN, "haupt", "https://beta.orvane.app:8443/", {}},
    {BEFEHL_LESEN, "haupt", "https://test.orvane.app:8443/", {}},
    {BEFEHL_LESEN, "haupt", "wss://beta.orvane.app/", {}},
    // Look-alikes: subdomains, userinfo, the address in the query, a longer host.
    {BEFEHL_LESEN, "haupt", "https://www.beta.orvane.app/", {}},
    {BEFEHL_LESEN, "haupt", "https://x.test.orvane.app/", {}},
    {BEFEHL_LESEN, "haupt", "https://beta.orvane.app.evil.example/", {}},
    {BEFEHL_LESEN, "haupt", "https://beta.orvane.app@evil.example/", {}},
    {BEFEHL_LESEN, "haupt", "https://evil.example/?u=https://beta.orvane.app/", {}},
    {BEFEHL_LESEN, "haupt", "https://evil.example/#https://beta.orvane.app/", {}},
    {BEFEHL_LESEN, "haupt", "https://orvane.app/", {}},
    // Pages without a web origin of the list, and addresses that do not parse.
    {BEFEHL_LESEN, "haupt", "data:text/html,<script>1</script>", {}},
    {BEFEHL_LESEN, "haupt", "blob:https://beta.orvane.app/3f1c", {}},
    {BEFEHL_LESEN, "haupt", "about:blank", {}},
    {BEFEHL_LESEN, "haupt", "file:///home/nutzer/seite.html", {}},
    {BEFEHL_LESEN, "haupt", "", {}},
    {BEFEHL_LESEN, "haupt", "beta.orvane.app", {}},
    // Another window, whatever the page; the label is compared exactly.
    {BEFEHL_LESEN, "neben", "https://beta.orvane.app/", {}},
    {BEFEHL_LESEN, "Haupt", "https://beta.orvane.app/", {}},
    {BEFEHL_LESEN, "haupt2", "http://localhost:8100/", {}},
    {BEFEHL_LESEN, "", "https://beta.orvane.app/", {}},
    // Commands that no grant names: unknown ones and the facilities'.
    {"exportordner_loeschen", "haupt", "https://beta.orvane.app/", {}},
    {"Exportordner_lesen", "haupt", "https://beta.orvane.app/", {}},
    {"dialog:oeffnen", "haupt", "https://beta.orvane.app/", {}},
    {"dialog:nachricht", "haupt", "https://beta.orvane.app/", {}},
    {"oeffner:oeffnen", "haupt", "https://beta.orvane.app/", {}},
    {"plugin:event|listen", "haupt", "https://beta.orvane.app/", {}},
    {"", "haupt", "https://beta.orvane.app/", {}},
};

TEST(Zugriff, Table) {
  const auto& p = *policy();
  const auto& entries = p.grants().front().entries;
  for (const Call& call : kCalls) {
    SCOPED_TRACE(std::string(call.command) + " in «" + std::string(call.window) + "» von " +
                 std::string(call.page));
    // The web view label plays no part: try one that equals the window's and one that
    // would be the admitted window's.
    for (std::string_view webview : {call.window, std::string_view("haupt")}) {
      auto decision = p.decide(call.command, call.window, webview, seite(call.page));
      auto refusal = p.refuse(call.command, call.window, webview, seite(call.page));
      if (call.entries.empty()) {
        ASSERT_FALSE(decision.has_value());
        EXPECT_EQ(decision.error(), policy::Refusal::NotGranted);
        EXPECT_EQ(refusal, "Command " + std::string(call.command) + " not allowed by ACL");
        continue;
      }
      ASSERT_TRUE(decision.has_value());
      EXPECT_EQ(refusal, std::nullopt);
      std::vector<int> got;
      for (const GrantEntry* e : *decision) {
        const auto& list = p.grants()[0].command == call.command ? entries : p.grants()[1].entries;
        got.push_back(static_cast<int>(e - list.data()) + 1);
      }
      EXPECT_EQ(got, call.entries);
    }
  }
}

TEST(Zugriff, RefusalNamesTheCommandAsSent) {
  EXPECT_EQ(
      policy()->refuse("exportordner_lesen", "neben", "neben", seite("https://beta.orvane.app/")),
      "Command exportordner_lesen not allowed by ACL");
  EXPECT_EQ(policy()->refuse("dialog:oeffnen", "haupt", "haupt", seite("https://beta.orvane.app/")),
            "Command dialog:oeffnen not allowed by ACL");
}

TEST(Zugriff, PermissionTables) {
  const auto& p = *policy();
  // The shell's own catalogue first, four permissions in order, no default set.
  const auto& own = p.catalogues().front();
  ASSERT_EQ(own.permissions.size(), 4u);
  EXPECT_EQ(own.permissions[0].identifier, "allow-exportordner-lesen");
  EXPECT_EQ(own.permissions[1].identifier, "allow-exportordner-waehlen");
  EXPECT_EQ(own.permissions[2].identifier, "deny-exportordner-lesen");
  EXPECT_EQ(own.permissions[3].identifier, "deny-exportordner-waehlen");
  EXPECT_EQ(own.permissions[2].denied_commands, std::vector<std::string>{"exportordner_lesen"});
  EXPECT_TRUE(own.default_set.empty());
  std::vector<std::string> facilities;
  for (std::size_t i = 1; i < p.catalogues().size(); ++i)
    facilities.push_back(p.catalogues()[i].facility);
  EXPECT_EQ(facilities,
            (std::vector<std::string>{"app", "event", "image", "menu", "path", "resource", "tray",
                                      "webview", "window", "dialog", "opener"}));
  // Two commands, five entries each, in order; nothing denied.
  ASSERT_EQ(p.grants().size(), 2u);
  EXPECT_EQ(p.grants()[0].command, "exportordner_lesen");
  EXPECT_EQ(p.grants()[1].command, "exportordner_waehlen");
  for (const auto& g : p.grants()) {
    ASSERT_EQ(g.entries.size(), 5u);
    EXPECT_TRUE(g.entries[0].own_content);
    std::vector<std::string> remotes;
    for (std::size_t i = 1; i < 5; ++i) remotes.push_back(g.entries[i].remote_text);
    EXPECT_EQ(remotes,
              (std::vector<std::string>{"https://beta.orvane.app/*", "https://test.orvane.app/*",
                                        "http://127.0.0.1:8100/*", "http://localhost:8100/*"}));
    for (const auto& e : g.entries) {
      ASSERT_EQ(e.windows.size(), 1u);
      EXPECT_EQ(e.windows[0].text(), "haupt");
      EXPECT_TRUE(e.webviews.empty());
    }
  }
  EXPECT_TRUE(p.denies().empty());
}

// What a page may ask of the engine: the product's kinds, only for the window's page on an
// admitted origin; every caller as a backend reports it.
TEST(Berechtigungen, KindByCaller) {
  using shell::PermissionKind;
  auto caller = [](std::string window, std::string document, bool top,
                   std::optional<bool> same_origin = {}) {
    shell::Caller c;
    c.window = c.webview = std::move(window);
    // The engine's origin of such a document: its address's; an about:blank frame inherits
    // the top's, the shell's own about:blank page has an opaque one.
    auto address = url::parse(document);
    c.document_origin = !address                      ? ""
                        : address->origin() != "null" ? address->origin()
                        : top                         ? "null"
                                                      : "http://127.0.0.1:8100";
    c.document_address = std::move(document);
    c.top_frame = top;
    c.same_origin_as_top = same_origin;
    return c;
  };
  const struct {
    const char* name;
    shell::Caller caller;
    bool admitted;  // the product's kinds are granted
  } callers[] = {
      {"admitted top", caller("haupt", "http://127.0.0.1:8100/?vorschau=1", true), true},
      {"beta site's top (own content)", caller("haupt", "https://beta.orvane.app/p/1", true), true},
      {"admitted frame of the top's origin",
       caller("haupt", "http://localhost:8100/rahmen", false, true), true},
      {"admitted address, another origin than the top's",
       caller("haupt", "http://localhost:8100/rahmen", false, false), false},
      {"foreign frame", caller("haupt", "http://127.0.0.1:8101/rahmen", false, false), false},
      {"foreign top", caller("haupt", "http://127.0.0.1:8101/", true), false},
      {"foreign top on the beta site's host over http",
       caller("haupt", "http://beta.orvane.app/", true), false},
      {"admitted top in another window", caller("neben", "http://127.0.0.1:8100/", true), false},
      {"the shell's own page (about:blank)", caller("haupt", "about:blank", true), false},
      {"same-origin about:blank frame", caller("haupt", "about:blank", false, true), false},
      {"a request the engine names no frame for", caller("haupt", "", false), false},
  };
  const struct {
    PermissionKind kind;
    bool in_table;
  } kinds[] = {
      {PermissionKind::Notifications, true},  {PermissionKind::ClipboardWrite, true},
      {PermissionKind::FullScreen, true},     {PermissionKind::ClipboardRead, false},
      {PermissionKind::Camera, false},        {PermissionKind::Microphone, false},
      {PermissionKind::ScreenCapture, false}, {PermissionKind::Geolocation, false},
      {PermissionKind::Midi, false},          {PermissionKind::StorageAccess, false},
      {PermissionKind::PointerLock, false},   {PermissionKind::MediaKeys, false},
      {PermissionKind::Other, false},
  };
  for (const auto& c : callers)
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(c.name) + ": " + std::string(shell::permission_name(k.kind)));
      EXPECT_EQ(shell::permission_granted(policy().get(), k.kind, c.caller),
                c.admitted && k.in_table);
    }
  // Without the application's check nothing is granted.
  EXPECT_FALSE(
      shell::permission_granted(nullptr, PermissionKind::Notifications, callers[0].caller));
}

}  // namespace
}  // namespace konfiguration
