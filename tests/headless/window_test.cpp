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
#include "shell/window.h"
#include "tests/headless/headless.h"

namespace {

using headless::Harness;

// The flag and the number are separate inputs: the flag tells whether the user acted, the number
// which activation the request belongs to. The tests also combine a number with a false flag.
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
  // An ASSERT that fails inside the lambda leaves only the lambda, not the test. If the backend
  // then holds no window, at(0) throws here.
  const shell::WindowRecord& window = h.backend().windows().at(0)->shared;
  h.on_loop([&] {
    window.new_window(request("https://a.test/ohne", false, 0));  // no activation: none
    window.new_window(request("https://a.test/1", true, 0));
    // The request before has used up activation 0, so all 300 repeats must be dropped.
    for (int i = 0; i < 300; ++i)  // a loop in the same activation
      window.new_window(request("https://a.test/1/schleife", true, 0));
    // Number 1 without the user's activation: the request is refused and must not use the number
    // up, or the rightful request on the next line would be lost.
    window.new_window(request("https://a.test/ohne", false, 1));
    window.new_window(request("https://a.test/2", true, 1));
    window.new_window(request("https://a.test/2/noch", true, 1));
    // Numbers may jump; 7 after 1 is simply another activation.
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
  // Both requests carry number 3. A count shared between the windows would take the second for a
  // repeat and drop it.
  h.on_loop([&] {
    windows.at(0)->shared.new_window(request("https://a.test/eins", true, 3));
    windows.at(1)->shared.new_window(request("https://a.test/zwei", true, 3));
  });
  EXPECT_EQ(handed_over, (std::vector<std::string>{"https://a.test/eins", "https://a.test/zwei"}));
}

// A dropped file makes the engine take the top frame to its file: address; that would
// replace the web app. Only a window opened on a local file may go on to one.
TEST(Navigation, TheTopFrameGoesToNoLocalFileUnlessTheWindowShowsOne) {
  const std::string web = "https://beta.beispiel.test/";
  // The parsed scheme decides, so capitals, a host part, a drive letter or a leading blank do not
  // hide a file: address. Text that is no URL, such as "kein url" or the empty string, is not
  // refused. An empty window address does not count as a local file, which is why the last row is
  // refused.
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
    // The flag can turn true only if the loop still takes work after the first close. on_loop() is
    // expected to have run the function by the time it returns, so the flag is read at once.
    h.on_loop([&] { ran = true; });
    EXPECT_TRUE(ran);
    h.backend().close_window(h.app(), "zwei");
    EXPECT_TRUE(h.wait_for_end());
  }
  {
    // Declared before the harness and so destroyed after it: the menu hook keeps a reference to
    // this list for as long as the application can call it.
    std::vector<std::string> events;
    shell::Builder builder;
    builder.on_menu_event([&](shell::App&, std::string_view id) { events.emplace_back(id); });
    Harness h({}, std::move(builder));
    h.on_loop([&] { ASSERT_TRUE(shell::WindowBuilder(h.app(), "haupt", "about:blank").build()); });
    h.backend().choose_standard_item(h.app(), shell::StandardItem::Copy);
    // Quit ends the loop although the window is still open, and the hook hears of it as it does of
    // Copy.
    h.backend().choose_standard_item(h.app(), shell::StandardItem::Quit);
    EXPECT_TRUE(h.wait_for_end());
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
  // In the second row the count goes from 0 to 1 before the creation and back to 0 in
  // window_closed(), so the failure that follows has nothing left to take back. In the last row
  // nobody closed the window, so the failure itself must undo the 1; otherwise closing "eins"
  // would leave the count at 1 and the loop would run on past the wait.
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
    // Installed after "eins" was built, so it meets only the creation of "zwei". Calling
    // window_closed() in here puts the close before build() has its result, as when the user
    // closes the window while the engine starts.
    h.backend().on_create_window(
        [&](shell::App& app, const std::string& label) -> std::expected<void, shell::Error> {
          if (c.closed_during_creation) shell::window_closed(app, label);
          if (c.creation_fails)
            return std::unexpected(shell::Error{shell::ErrorKind::EngineFailed, "engine failed"});
          return {};
        });
    std::expected<void, shell::Error> built;
    h.on_loop([&] { built = shell::WindowBuilder(h.app(), "zwei", "about:blank").build(); });
    // build() reports the engine's result alone: a window already closed during its creation still
    // counts as built.
    EXPECT_EQ(built.has_value(), !c.creation_fails);
    if (c.other_window_open) {
      // The loop runs on for the other window, and ends with it.
      EXPECT_EQ(h.wait_for_end(std::chrono::milliseconds(200)), std::nullopt);
      h.backend().close_window(h.app(), "eins");
    }
    // The optional is empty when the time runs out, as in the 200 ms check above, so that case is
    // ruled out before the loop's own result is read.
    auto ending = h.wait_for_end(std::chrono::seconds(5));
    ASSERT_TRUE(ending.has_value());
    EXPECT_TRUE(ending->has_value());
  }
}

TEST(StandardMenu, IdsKeysAndTheApplicationsLabels) {
  using shell::StandardItem;
  // Among these items only closing the window and quitting have a key; the edit entries must give
  // an empty optional, not the letters usual for them.
  struct Case {
    StandardItem item;
    std::string_view id, label;  // the label an application that words nothing gets
    std::optional<char> key;
  } cases[] = {
      {StandardItem::CloseWindow, "close-window", "Close Window", 'w'},
      {StandardItem::Quit, "quit", "Quit", 'q'},
      {StandardItem::Undo, "undo", "Undo", std::nullopt},
      {StandardItem::Redo, "redo", "Redo", std::nullopt},
      {StandardItem::Cut, "cut", "Cut", std::nullopt},
      {StandardItem::Copy, "copy", "Copy", std::nullopt},
      {StandardItem::Paste, "paste", "Paste", std::nullopt},
      {StandardItem::SelectAll, "select-all", "Select All", std::nullopt},
      {StandardItem::Minimize, "minimize", "Minimize", std::nullopt},
      {StandardItem::Maximize, "maximize", "Maximize", std::nullopt},
  };
  shell::MenuTexts worded;
  // Each slot gets its own index as its label, so a label taken from the wrong slot shows. An item
  // finds its slot by its enum value: the item with value 3 must give "label 3".
  for (std::size_t i = 0; i < worded.standard_labels.size(); ++i)
    worded.standard_labels[i] = "label " + std::to_string(i);
  for (const auto& c : cases) {
    EXPECT_EQ(shell::standard_item_id(c.item), c.id);
    EXPECT_EQ(shell::standard_item_label(shell::MenuTexts{}, c.item), c.label) << c.id;
    EXPECT_EQ(shell::standard_item_label(worded, c.item),
              "label " + std::to_string(static_cast<int>(c.item)))
        << c.id;
    EXPECT_EQ(shell::standard_item_key(c.item), c.key) << c.id;
  }

  Harness h({});
  auto menu = h.app().default_menu();
  std::vector<std::pair<std::string, std::string>> submenus;
  for (const auto& entry : menu.items) {
    // std::get throws for an entry that holds anything but a submenu, so the test also requires
    // the top level of the default menu to consist of submenus.
    const auto& sub = std::get<std::shared_ptr<shell::Submenu>>(entry);
    submenus.emplace_back(sub->id(), sub->text());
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
  // The function writes to the test's locals by reference and they are read right after the call,
  // so run_on_thread_with_stack() must not return before the function has ended.
  auto ran = shell::run_on_thread_with_stack(eight_mib, [&] {
#ifdef _WIN32
    ULONG_PTR low = 0, high = 0;
    // The two limits enclose the stack of the running thread, so their difference is its size.
    GetCurrentThreadStackLimits(&low, &high);
    stack = high - low;
#else
    pthread_attr_t attributes;
    // pthread_getattr_np() fills in the attributes of the running thread, which have to be
    // destroyed again afterwards. If it fails, stack stays 0 and the size check below fails as
    // well.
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

  // Half the range of size_t, close to 2^63 bytes with 64-bit addresses, is more than a thread can
  // get. The call must report the failure and leave the function unrun; running it on a smaller
  // stack would break the promise to the caller.
  bool ran_anyway = false;
  auto impossible = shell::run_on_thread_with_stack(std::numeric_limits<std::size_t>::max() / 2,
                                                    [&] { ran_anyway = true; });
  EXPECT_FALSE(impossible);
  EXPECT_FALSE(ran_anyway);
}

// Every backend runs a standard entry through one table of its native actions: the menu
// event first, then exactly the entry's own action (none for Quit, which ends the loop).
TEST(StandardMenu, EachEntryRunsItsNativeActionAfterItsMenuEvent) {
  using shell::EditCommand;
  using shell::StandardItem;
  std::vector<std::string> seen;
  shell::Builder builder;
  builder.on_menu_event([&](shell::App&, std::string_view id) { seen.emplace_back(id); });
  Harness h({}, std::move(builder));
  // The native actions write into the same list as the menu hook, so comparing the list tests
  // their order along with their presence. An edit command is logged by its enum value, from 0 for
  // undo to 5 for select all.
  const shell::StandardActions actions{
      .close = [&] { seen.emplace_back("native close"); },
      .minimize = [&] { seen.emplace_back("native minimize"); },
      .toggle_maximized = [&] { seen.emplace_back("native maximize"); },
      .edit = [&](EditCommand c) { seen.push_back("edit " + std::to_string(static_cast<int>(c))); },
  };
  struct Case {
    StandardItem item;
    std::vector<std::string> seen;
  } cases[] = {
      {StandardItem::CloseWindow, {"close-window", "native close"}},
      {StandardItem::Undo, {"undo", "edit 0"}},
      {StandardItem::Redo, {"redo", "edit 1"}},
      {StandardItem::Cut, {"cut", "edit 2"}},
      {StandardItem::Copy, {"copy", "edit 3"}},
      {StandardItem::Paste, {"paste", "edit 4"}},
      {StandardItem::SelectAll, {"select-all", "edit 5"}},
      {StandardItem::Minimize, {"minimize", "native minimize"}},
      {StandardItem::Maximize, {"maximize", "native maximize"}},
      {StandardItem::Quit, {"quit"}},
  };
  // Quit has to stay the last row, because it ends the loop on which on_loop() runs the others.
  // The list is cleared for each row, so an action that belongs to another entry cannot go
  // unnoticed.
  for (const auto& c : cases) {
    seen.clear();
    h.on_loop([&] { shell::run_standard_item(h.app(), c.item, actions); });
    EXPECT_EQ(seen, c.seen) << shell::standard_item_id(c.item);
  }
  EXPECT_TRUE(h.wait_for_end());  // Quit ended the loop
}

// Refuses whatever it is asked by returning a text for every input. The test below gives it to the
// context, and the record must still fill in a caller there, so describing a caller does not
// depend on being admitted.
class AdmitNothing final : public shell::AccessCheck {
 public:
  std::optional<std::string> refuse(std::string_view, std::string_view, std::string_view,
                                    const std::optional<url::Url>&) const override {
    return "no";
  }
};

// A window's record holds the application weakly: the application owns the backend and
// the backend its windows, so a strong handle would keep all of it alive for ever. Once
// the application is gone, the engine's download events reach no hook.
TEST(WindowRecord, DoesNotKeepTheApplicationAlive) {
  int requested = 0, finished = 0;
  shell::WindowOptions options;
  options.label = "haupt";
  options.download_hook = shell::DownloadHook{
      [&](shell::App&, const shell::DownloadRequested&) -> shell::DownloadDecision {
        ++requested;
        return {shell::Path("ziel")};
      },
      [&](shell::App&, const shell::DownloadFinished&) { ++finished; }};
  // This pointer and the record are declared outside the block that owns the application, so that
  // both outlive it: the weak pointer shows whether the core is gone, and the record is then used
  // without it.
  std::weak_ptr<shell::detail::AppCore> core;
  std::optional<shell::WindowRecord> record;
  {
    shell::Context context;
    context.access = std::make_shared<AdmitNothing>();
    auto app = shell::Builder().build(
        std::make_unique<headless::HeadlessBackend>(headless::Folders{}), std::move(context));
    ASSERT_TRUE(app);
    core = app->weak_core();
    record.emplace(*app, options);
    EXPECT_EQ(record->label(), "haupt");
    EXPECT_TRUE(record->app());
    EXPECT_EQ(record->download_requested({1, "https://a.test/x", "x", std::nullopt}).destination,
              shell::Path("ziel"));
    record->download_finished({1, "https://a.test/x", shell::Path("ziel"), true});
    shell::Caller caller = record->caller("https://a.test/", "https://a.test", true);
    EXPECT_EQ(caller.window, "haupt");
    EXPECT_EQ(caller.webview, "haupt");
    EXPECT_EQ(caller.document_address, "https://a.test/");
    EXPECT_EQ(caller.document_origin, "https://a.test");
    EXPECT_TRUE(caller.top_frame);
  }
  // The end of the block has destroyed app, so a core that was still alive here would be held by
  // the record.
  EXPECT_TRUE(core.expired());
  EXPECT_FALSE(record->app());
  // With no application left to pass to the hook, the record answers with the default decision by
  // itself; the hook would have given "ziel".
  EXPECT_EQ(record->download_requested({2, "https://a.test/y", "y", std::nullopt}),
            shell::DownloadDecision{});
  record->download_finished({2, "https://a.test/y", std::nullopt, false});
  // One call each, from the two events inside the block; the two after it left the counters alone.
  EXPECT_EQ(requested, 1);
  EXPECT_EQ(finished, 1);
}

// What the builder gives reaches the application through the record the backend keeps:
// the engine's download events go to the window's own hook, with the application.
TEST(WindowRecord, TheBackendsRecordCarriesTheBuildersDownloadHook) {
  Harness h({});
  std::vector<std::string> seen;
  shell::DownloadHook hook{
      [&](shell::App& app, const shell::DownloadRequested& event) -> shell::DownloadDecision {
        // The identifier is read from the application passed in, so the logged text also shows
        // that the hook was given the harness's application.
        seen.push_back("requested " + std::string(event.url) + " " + app.context().identifier);
        return {shell::Path("ziel")};
      },
      [&](shell::App&, const shell::DownloadFinished& event) {
        seen.push_back("finished " + std::string(event.url));
      }};
  h.on_loop([&] {
    ASSERT_TRUE(shell::WindowBuilder(h.app(), "eins", "https://a.test/").build());
    ASSERT_TRUE(shell::WindowBuilder(h.app(), "zwei", "https://b.test/")
                    .title("Zwei")
                    .on_download(hook)
                    .build());
  });
  auto windows = h.backend().windows();
  // Fatal, because the indexing with 0 and 1 below does no bounds check.
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1]->shared.label(), "zwei");
  EXPECT_EQ(windows[1]->address, "https://b.test/");
  EXPECT_EQ(windows[1]->title, "Zwei");
  EXPECT_FALSE(windows[0]->shared.has_download_hook());
  EXPECT_TRUE(windows[1]->shared.has_download_hook());
  // The first window has no hook, so it must answer with the default decision and log nothing,
  // while the second gives its hook's path. A hook shared between the windows would leave an extra
  // entry in the list compared at the end.
  h.on_loop([&] {
    EXPECT_EQ(windows[0]->shared.download_requested({1, "https://a.test/x", "x", std::nullopt}),
              shell::DownloadDecision{});
    EXPECT_EQ(windows[1]
                  ->shared.download_requested({2, "https://b.test/y", "y", std::nullopt})
                  .destination,
              shell::Path("ziel"));
    windows[1]->shared.download_finished({2, "https://b.test/y", shell::Path("ziel"), true});
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"requested https://b.test/y test.app-huelle",
                                            "finished https://b.test/y"}));
}

}  // namespace
