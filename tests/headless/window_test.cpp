// The window rules every backend gets: which new-window requests reach the application,
// which navigations of the top frame are refused, when the loop ends, what the standard
// menu shows, and the large-stack thread.
#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "shell/thread.h"
#include "tests/headless/headless.h"

namespace {

using headless::Harness;

shell::NewWindowRequest request(std::string address, bool activation, std::uint64_t number) {
  shell::NewWindowRequest r;
  r.address = std::move(address);
  r.user_activation = activation;
  r.activation = number;
  return r;
}

TEST(NewWindow, AtMostOneRequestPerUserActivationReachesTheHook) {
  Harness h({});
  std::vector<std::string> handed_over;
  h.on_loop([&] {
    ASSERT_TRUE(shell::WindowBuilder(h.app(), "haupt", "about:blank")
                    .on_new_window([&](std::string_view address, const shell::WindowFeatures&) {
                      handed_over.emplace_back(address);
                    })
                    .build());
  });
  auto window = h.backend().windows().at(0);
  ASSERT_TRUE(window.new_window);
  h.on_loop([&] {
    window.new_window(request("https://a.test/ohne", false, 0));  // no activation: none
    window.new_window(request("https://a.test/1", true, 0));
    for (int i = 0; i < 300; ++i)  // a loop in the same activation
      window.new_window(request("https://a.test/1/schleife", true, 0));
    window.new_window(request("https://a.test/ohne", false, 1));
    window.new_window(request("https://a.test/2", true, 1));
    window.new_window(request("https://a.test/2/noch", true, 1));
    window.new_window(request("https://a.test/3", true, 7));
  });
  EXPECT_EQ(handed_over,
            (std::vector<std::string>{"https://a.test/1", "https://a.test/2", "https://a.test/3"}));
}

TEST(NewWindow, EachWindowCountsItsOwnActivations) {
  Harness h({});
  std::vector<std::string> handed_over;
  auto hook = [&](std::string_view address, const shell::WindowFeatures&) {
    handed_over.emplace_back(address);
  };
  h.on_loop([&] {
    ASSERT_TRUE(shell::WindowBuilder(h.app(), "eins", "about:blank").on_new_window(hook).build());
    ASSERT_TRUE(shell::WindowBuilder(h.app(), "zwei", "about:blank").on_new_window(hook).build());
  });
  auto windows = h.backend().windows();
  h.on_loop([&] {
    windows.at(0).new_window(request("https://a.test/eins", true, 3));
    windows.at(1).new_window(request("https://a.test/zwei", true, 3));
  });
  EXPECT_EQ(handed_over, (std::vector<std::string>{"https://a.test/eins", "https://a.test/zwei"}));
}

// A dropped file makes the engine take the top frame to its file: address; that would
// replace the web app. Only a window opened on a local file may go on to one.
TEST(Navigation, TheTopFrameGoesToNoLocalFileUnlessTheWindowShowsOne) {
  const std::string web = "https://beta.beispiel.test/";
  struct Case {
    std::string window_address;
    std::string address;
    bool refused;
  } cases[] = {
      {web, "file:///home/nutzer/bericht.pdf", true},
      {web, "FILE:///home/nutzer/Bericht%20neu.pdf", true},
      {web, "file://rechner/freigabe/bericht.pdf", true},
      {web, "file:///C:/Users/nutzer/bericht.pdf", true},
      {web, " file:///tmp/x", true},  // the parser strips the blank, and so does the engine
      {web, "https://beta.beispiel.test/seite", false},
      {web, "http://127.0.0.1:8100/", false},
      {web, "about:blank", false},
      {web, "data:text/html,x", false},
      {web, "blob:https://beta.beispiel.test/0b1d", false},
      {web, "kein url", false},
      {web, "", false},
      {"file:///home/nutzer/vorschau/index.html", "file:///home/nutzer/vorschau/zwei.html", false},
      {"file:///home/nutzer/vorschau/index.html", "https://beta.beispiel.test/", false},
      {"", "file:///tmp/x", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::top_level_navigation_refused(c.window_address, c.address), c.refused)
        << c.window_address << " -> " << c.address;
}

TEST(Lifecycle, TheLoopEndsWithTheLastWindowAndWithQuit) {
  {
    Harness h({});
    h.on_loop([&] {
      ASSERT_TRUE(shell::WindowBuilder(h.app(), "eins", "about:blank").build());
      ASSERT_TRUE(shell::WindowBuilder(h.app(), "zwei", "about:blank").build());
    });
    h.backend().close_window(h.app(), "eins");
    h.wait_idle();
    // One window is still open: the loop runs on.
    std::atomic<bool> ran{false};
    h.on_loop([&] { ran = true; });
    EXPECT_TRUE(ran);
    h.backend().close_window(h.app(), "zwei");
    EXPECT_EQ(h.wait_for_end(), 0);
  }
  {
    std::vector<std::string> events;
    shell::Builder builder;
    builder.on_menu_event([&](shell::App&, std::string_view id) { events.emplace_back(id); });
    Harness h({}, std::move(builder));
    h.on_loop([&] { ASSERT_TRUE(shell::WindowBuilder(h.app(), "haupt", "about:blank").build()); });
    h.backend().choose_standard_item(h.app(), shell::StandardItem::Copy);
    h.backend().choose_standard_item(h.app(), shell::StandardItem::Quit);
    EXPECT_EQ(h.wait_for_end(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"copy", "quit"}));
  }
}

// A backend may run the loop while its engine starts, and the user may close the window
// meanwhile: the window counts from before its creation, so that closing it at any moment
// ends the loop, and a creation that fails leaves the count as it was.
TEST(Lifecycle, AWindowClosedOrFailedDuringItsCreation) {
  struct Case {
    const char* name;
    bool other_window_open;
    bool closed_during_creation;
    bool creation_fails;
  };
  const Case cases[] = {
      {"closed, then created", false, true, false},
      {"closed, then the engine fails", false, true, true},
      {"closed beside another window", true, true, false},
      {"fails beside another window", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h({});
    if (c.other_window_open)
      h.on_loop([&] { ASSERT_TRUE(shell::WindowBuilder(h.app(), "eins", "about:blank").build()); });
    h.backend().on_create_window(
        [&](shell::App& app, const std::string& label) -> std::expected<void, shell::Error> {
          if (c.closed_during_creation) shell::window_closed(app, label);
          if (c.creation_fails) return std::unexpected(shell::Error{"engine failed"});
          return {};
        });
    std::expected<void, shell::Error> built;
    h.on_loop([&] { built = shell::WindowBuilder(h.app(), "zwei", "about:blank").build(); });
    EXPECT_EQ(built.has_value(), !c.creation_fails);
    if (c.other_window_open) {
      // The loop runs on for the other window, and ends with it.
      EXPECT_EQ(h.wait_for_end(std::chrono::milliseconds(200)), std::nullopt);
      h.backend().close_window(h.app(), "eins");
    }
    EXPECT_EQ(h.wait_for_end(std::chrono::seconds(5)), 0);
  }
}

TEST(StandardMenu, LabelsKeysAndSubmenuIds) {
  using shell::StandardItem;
  struct Case {
    StandardItem item;
    std::string_view id, label;
    std::optional<char> key;
  } cases[] = {
      {StandardItem::CloseWindow, "close-window", "Fenster schließen", 'w'},
      {StandardItem::Quit, "quit", "Beenden", 'q'},
      {StandardItem::Undo, "undo", "Rückgängig", std::nullopt},
      {StandardItem::Redo, "redo", "Wiederholen", std::nullopt},
      {StandardItem::Cut, "cut", "Ausschneiden", std::nullopt},
      {StandardItem::Copy, "copy", "Kopieren", std::nullopt},
      {StandardItem::Paste, "paste", "Einfügen", std::nullopt},
      {StandardItem::SelectAll, "select-all", "Alles auswählen", std::nullopt},
      {StandardItem::Minimize, "minimize", "Minimieren", std::nullopt},
      {StandardItem::Maximize, "maximize", "Maximieren", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::standard_item_id(c.item), c.id);
    EXPECT_EQ(shell::standard_item_label(c.item), c.label) << c.id;
    EXPECT_EQ(shell::standard_item_key(c.item), c.key) << c.id;
  }

  Harness h({});
  auto menu = h.app().default_menu().value();
  std::vector<std::pair<std::string, std::string>> submenus;
  for (const auto& entry : menu.items) {
    const auto& sub = std::get<std::shared_ptr<shell::Submenu>>(entry);
    submenus.emplace_back(sub->id(), sub->text().value());
  }
  EXPECT_EQ(submenus, (std::vector<std::pair<std::string, std::string>>{
                          {std::string(shell::SUBMENU_FILE), "File"},
                          {std::string(shell::SUBMENU_EDIT), "Edit"},
                          {std::string(shell::SUBMENU_WINDOW), "Window"},
                          {std::string(shell::SUBMENU_HELP), "Help"}}));
}

TEST(Thread, RunsWithTheStackAskedForOrNotAtAll) {
  constexpr std::size_t eight_mib = 8 * 1024 * 1024;
  std::size_t stack = 0;
  bool other_thread = false;
  const auto caller = std::this_thread::get_id();
  auto ran = shell::run_on_thread_with_stack(eight_mib, [&] {
#ifdef _WIN32
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    stack = high - low;
#else
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &stack);
      pthread_attr_destroy(&attributes);
    }
#endif
    other_thread = std::this_thread::get_id() != caller;
  });
  ASSERT_TRUE(ran);
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, eight_mib);

  bool ran_anyway = false;
  auto impossible = shell::run_on_thread_with_stack(std::numeric_limits<std::size_t>::max() / 2,
                                                    [&] { ran_anyway = true; });
  EXPECT_FALSE(impossible);
  EXPECT_FALSE(ran_anyway);
}

}  // namespace
