// Where a window opens and how large: the application's sizes on small and scaled
// screens, the remembered state's text, the on-screen rule over monitor layouts, and when
// a changed state is handed to the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/placement.h"
#include "tests/headless/headless.h"

namespace {

using shell::DesktopRect;
using shell::LogicalSize;
using shell::MonitorArea;
using shell::WindowState;
using shell::WindowStateError;
using namespace std::chrono_literals;

// The product's 1440 x 900 and 960 x 640 on the screens people have, a 24-pixel menu bar
// around them; the work area in logical pixels is the physical one by the scale.
TEST(FitInnerSize, Table) {
  struct Case {
    const char* screen;
    double physical_width, physical_height, scale;
    LogicalSize wanted, expected;
  };
  const LogicalSize minimum{960, 640}, initial{1440, 900};
  const std::vector<Case> cases = {
      {"1920x1080 at 100 %: both fit", 1920, 1080, 1.0, initial, initial},
      {"1920x1080 at 100 %: minimum", 1920, 1080, 1.0, minimum, minimum},
      {"1920x1080 at 150 %: width fits, height cut", 1920, 1080, 1.5, initial, {1280, 696}},
      {"1920x1080 at 150 %: minimum fits", 1920, 1080, 1.5, minimum, minimum},
      {"1920x1080 at 200 %: minimum's height cut", 1920, 1080, 2.0, minimum, {960, 516}},
      {"1920x1080 at 200 %: initial cut both ways", 1920, 1080, 2.0, initial, {960, 516}},
      {"1366x768 at 100 %: minimum fits", 1366, 768, 1.0, minimum, minimum},
      {"1366x768 at 125 %: minimum's height cut", 1366, 768, 1.25, minimum, {960, 590.4}},
      {"1280x720 at 200 %: both cut", 1280, 720, 2.0, minimum, {640, 336}},
      {"no room at all: one pixel at least", 10, 10, 1.0, minimum, {10, 1}},
  };
  for (const auto& c : cases) {
    LogicalSize work{c.physical_width / c.scale, c.physical_height / c.scale};
    LogicalSize got = shell::fit_inner_size(c.wanted, work, {0, 24});
    EXPECT_DOUBLE_EQ(got.width, c.expected.width) << c.screen;
    EXPECT_DOUBLE_EQ(got.height, c.expected.height) << c.screen;
  }
}

TEST(WindowStateText, RoundTripsAndTakesKeysInAnyOrder) {
  for (const WindowState& state :
       {WindowState{{-1920, 40, 1440, 924}, false, 1.0}, WindowState{{0, 0, 1, 1}, true, 0.25},
        WindowState{{100, 80, 2000, 1300}, false, 1.75}}) {
    auto back = shell::parse_window_state(shell::format_window_state(state));
    ASSERT_TRUE(back) << shell::format_window_state(state);
    EXPECT_EQ(*back, state);
  }
  auto shuffled = shell::parse_window_state(
      "zoom 1.1\r\nmaximized 1\r\n\r\nheight 700\r\nwidth 900\r\n"
      "y 20\r\nx 10\r\n");
  ASSERT_TRUE(shuffled);
  EXPECT_EQ(*shuffled, (WindowState{{10, 20, 900, 700}, true, 1.1}));
}

TEST(WindowStateText, RefusesWhatItDidNotWrite) {
  const std::string good = "x 10\ny 20\nwidth 900\nheight 700\nmaximized 0\nzoom 1.0000\n";
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    WindowStateError error;
  };
  const std::vector<Case> cases = {
      {"", WindowStateError::Malformed},
      {"\x89PNG\r\n", WindowStateError::Malformed},
      {with("zoom 1.0000\n", ""), WindowStateError::Malformed},        // a key missing
      {good + "x 11\n", WindowStateError::Malformed},                  // a key twice
      {good + "colour 3\n", WindowStateError::Malformed},              // an unknown key
      {with("x 10", "x  10"), WindowStateError::Malformed},            // two blanks
      {with("x 10", "x 10px"), WindowStateError::Malformed},           // trailing text
      {with("x 10", "x +10"), WindowStateError::Malformed},            // a sign from_chars refuses
      {with("width 900", "width 9e2"), WindowStateError::Malformed},   // not a whole number
      {with("zoom 1.0000", "zoom nan"), WindowStateError::Malformed},  //
      {with("x 10", "x 99999999999999999999"), WindowStateError::Malformed},  // beyond long long
      {with("width 900", "width 0"), WindowStateError::OutOfRange},
      {with("height 700", "height -5"), WindowStateError::OutOfRange},
      {with("x 10", "x 5000000"), WindowStateError::OutOfRange},
      {with("maximized 0", "maximized 2"), WindowStateError::OutOfRange},
      {with("zoom 1.0000", "zoom 0.1"), WindowStateError::OutOfRange},
      {with("zoom 1.0000", "zoom 9"), WindowStateError::OutOfRange},
  };
  for (const auto& c : cases) {
    auto parsed = shell::parse_window_state(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
}

// Monitor layouts as people have them; the rectangles in desktop units.
TEST(PlaceWindow, MonitorLayouts) {
  const MonitorArea full_hd{{0, 0, 1920, 1040}, true};  // a panel of 40 at the bottom
  const MonitorArea right{{1920, 0, 2560, 1440}, false};
  const MonitorArea left{{-1280, 0, 1280, 1024}, false};
  const MonitorArea small{{0, 0, 1366, 728}, true};
  const MonitorArea unmarked{{0, 0, 1920, 1080}, false};
  const int width = 1440, height = 924;
  struct Case {
    const char* name;
    std::vector<MonitorArea> monitors;
    DesktopRect remembered;
    std::optional<DesktopRect> expected;
  };
  const std::vector<Case> cases = {
      {"one monitor, inside", {full_hd}, {100, 50, 1440, 924}, DesktopRect{100, 50, 1440, 924}},
      {"exactly the work area", {full_hd}, {0, 0, 1920, 1040}, DesktopRect{0, 0, 1920, 1040}},
      {"over the panel: centred",
       {full_hd},
       {100, 200, 1440, 924},
       DesktopRect{240, 58, 1440, 924}},
      {"one pixel off the left", {full_hd}, {-1, 0, 800, 600}, DesktopRect{240, 58, 1440, 924}},
      {"on the second monitor",
       {full_hd, right},
       {2000, 100, 1600, 1000},
       DesktopRect{2000, 100, 1600, 1000}},
      {"across two monitors side by side",
       {full_hd, right},
       {1500, 100, 1000, 800},
       DesktopRect{1500, 100, 1000, 800}},
      {"across, but into the gap below the shorter work area",
       {full_hd, right},
       {1500, 300, 1000, 800},
       DesktopRect{240, 58, 1440, 924}},
      {"second monitor gone", {full_hd}, {2000, 100, 1600, 1000}, DesktopRect{240, 58, 1440, 924}},
      {"on a monitor left of the primary",
       {left, full_hd},
       {-1200, 10, 1000, 800},
       DesktopRect{-1200, 10, 1000, 800}},
      {"resolution lowered: the initial size fitted and centred",
       {small},
       {100, 50, 1440, 924},
       DesktopRect{0, 0, 1366, 728}},
      {"no primary marked: the first monitor",
       {unmarked, right},
       {5000, 0, 800, 600},
       DesktopRect{240, 78, 1440, 924}},
      {"no monitor known: the window system's place", {}, {0, 0, 800, 600}, std::nullopt},
  };
  for (const auto& c : cases) {
    WindowState state{c.remembered, true, 1.25};
    auto placement = shell::place_window(state, c.monitors, width, height);
    EXPECT_EQ(placement.rect, c.expected) << c.name;
    EXPECT_TRUE(placement.maximized) << c.name;
    EXPECT_EQ(placement.zoom, 1.25) << c.name;
  }
  // Windows' invisible resizing border: a window pushed against the left, right and lower
  // edge reaches that far beyond the work area, and still counts as on it; the centred
  // initial size is centred on the work area itself.
  const int border = 8;
  for (const auto& [rect, on] : std::vector<std::pair<DesktopRect, bool>>{
           {{-8, 0, 1936, 1048}, true},        // pushed against three edges
           {{-9, 0, 1000, 800}, false},        // further out on the left
           {{0, -1, 1000, 800}, false},        // above: the title bar is seen there
           {{1000, 300, 928, 749}, false}}) {  // below
    auto placement =
        shell::place_window(WindowState{rect, false, 1.0}, {full_hd}, width, height, border);
    const DesktopRect centred{240, 58, 1440, 924};
    EXPECT_EQ(placement.rect, on ? rect : centred)
        << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
  }

  // Nothing remembered: as without the rule, the window system's place and the engine's zoom.
  auto first = shell::place_window(std::nullopt, {full_hd}, width, height);
  EXPECT_FALSE(first.rect);
  EXPECT_FALSE(first.maximized);
  EXPECT_FALSE(first.zoom);
}

TEST(MonitorFor, TheMonitorHoldingMostOfTheWindowElseThePrimary) {
  const MonitorArea a{{0, 0, 1920, 1080}, false}, b{{1920, 0, 1280, 1024}, true};
  EXPECT_EQ(shell::monitor_for(DesktopRect{1800, 0, 400, 300}, {a, b})->work_area, b.work_area);
  EXPECT_EQ(shell::monitor_for(DesktopRect{1600, 0, 400, 300}, {a, b})->work_area, a.work_area);
  EXPECT_EQ(shell::monitor_for(DesktopRect{9000, 0, 400, 300}, {a, b})->work_area, b.work_area);
  EXPECT_EQ(shell::monitor_for(std::nullopt, {a, b})->work_area, b.work_area);
  EXPECT_FALSE(shell::monitor_for(std::nullopt, {}));
}

// A drag reports every step: only where it rests is written, once; an unchanged state is
// not written again; what has not rested when the loop ends is written then.
TEST(WindowStateSink, WritesWhatRestedOnceAndTheRestAtTheEnd) {
  std::vector<WindowState> written;
  headless::Harness h({});
  const WindowState remembered{{10, 10, 800, 600}, false, 1.0};
  h.on_loop([&] {
    ASSERT_TRUE(
        shell::WindowBuilder(h.app(), "haupt", "about:blank")
            .remember_state(remembered, [&](const WindowState& state) { written.push_back(state); })
            .build());
  });
  const shell::WindowRecord& window = h.backend().windows().at(0)->shared;
  auto report = [&](WindowState state) { h.on_loop([&] { window.state_changed(state); }); };
  auto wait = [&](std::chrono::milliseconds by) {
    h.backend().advance_clock(by);
    h.wait_idle();
  };

  report(remembered);  // the window appears as it was: nothing to write
  wait(shell::kWindowStateSettle);
  EXPECT_TRUE(written.empty());

  for (int x = 20; x <= 200; x += 20) {
    report({{x, 10, 800, 600}, false, 1.0});
    wait(100ms);
  }
  EXPECT_TRUE(written.empty()) << "written while still moving";
  wait(shell::kWindowStateSettle);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written.back().normal.x, 200);

  // Moved away and back before it rested: the same as written, nothing to write.
  report({{300, 10, 800, 600}, false, 1.0});
  report({{200, 10, 800, 600}, false, 1.0});
  wait(shell::kWindowStateSettle);
  EXPECT_EQ(written.size(), 1u);

  const WindowState last{{200, 10, 800, 600}, true, 1.5};
  report(last);
  h.stop();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written.back(), last);
}

}  // namespace
