/*
 * Turns a window's state into text and back, and works out from the connected monitors where that
 * window can open again. The parser accepts a state only when each value is within its range,
 * which keeps the int sums of the geometry below from overflowing. place_window tests the
 * remembered rectangle with on_work_areas and, when that fails, asks monitor_for for the monitor
 * to centre on. Nothing here keeps state between calls.
 */
#include "shell/placement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "shell/view_keys.h"

namespace shell {

namespace {

// Far beyond any desktop of monitors side by side, and small enough that a sum of two
// stays an int.
constexpr int kFarthest = 1'000'000;

// The order matters: parse_window_state stores values by their index here, reads the first five as
// whole numbers and the sixth as the zoom.
constexpr std::array<std::string_view, 6> kKeys = {"x",      "y",         "width",
                                                   "height", "maximized", "zoom"};

// The number must fill the whole text: "12px", "+5", " 5", an empty text and a value too large for
// long long all give nullopt.
std::optional<long long> whole_number(std::string_view text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The fixed format leaves an exponent such as "1e2" unread, so the end check rejects it.
// from_chars also accepts "inf" and "nan", hence the test for a finite value.
std::optional<double> decimal(std::string_view text) {
  double value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

long long area(const DesktopRect& r) {
  // Widened before multiplying: 100000 by 100000 pixels would already overflow an int.
  return static_cast<long long>(r.width) * r.height;
}

// The right and bottom edges are outside, so a point on the border of two adjoining areas belongs
// to just one of them.
bool contains(const DesktopRect& outer, int x, int y) {
  return x >= outer.x && y >= outer.y && x < outer.x + outer.width && y < outer.y + outer.height;
}

DesktopRect intersection(const DesktopRect& a, const DesktopRect& b) {
  int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  int right = std::min(a.x + a.width, b.x + b.width);
  int bottom = std::min(a.y + a.height, b.y + b.height);
  // Areas that only touch share nothing; the empty rectangle then counts as area 0.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

}  // namespace

LogicalSize fit_inner_size(LogicalSize wanted, LogicalSize work_area, LogicalSize frame) {
  // The lower bound is applied last because the room turns negative when the frame is larger than
  // the work area. With a work area of 600 and a frame of 40, a wanted 800 becomes 560.
  auto fit = [](double asked, double room) { return std::max(1.0, std::min(asked, room)); };
  return {fit(wanted.width, work_area.width - frame.width),
          fit(wanted.height, work_area.height - frame.height)};
}

std::string_view describe(WindowStateError error) {
  switch (error) {
    case WindowStateError::Malformed:
      return "not a window state";
    case WindowStateError::OutOfRange:
      return "a value out of range";
  }
  return "not a window state";
}

std::string format_window_state(const WindowState& state) {
  char zoom[32];
  std::snprintf(zoom, sizeof zoom, "%.4f", state.zoom);
  std::string text;
  text += "x " + std::to_string(state.normal.x) + "\n";
  text += "y " + std::to_string(state.normal.y) + "\n";
  text += "width " + std::to_string(state.normal.width) + "\n";
  text += "height " + std::to_string(state.normal.height) + "\n";
  text += std::string("maximized ") + (state.maximized ? "1" : "0") + "\n";
  text += std::string("zoom ") + zoom + "\n";
  return text;
}

std::expected<WindowState, WindowStateError> parse_window_state(std::string_view text) {
  // An empty optional means the key has not been seen, which differs from a key with an empty
  // value; the latter fails later as a number.
  std::array<std::optional<std::string_view>, kKeys.size()> values;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A file saved by a Windows editor ends its lines with CR LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    // Only the first blank separates, so a second one stays in the value and makes the number
    // malformed.
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::unexpected(WindowStateError::Malformed);
    std::string_view key = line.substr(0, blank), value = line.substr(blank + 1);
    auto known = std::find(kKeys.begin(), kKeys.end(), key);
    if (known == kKeys.end()) return std::unexpected(WindowStateError::Malformed);
    auto& slot = values[static_cast<std::size_t>(known - kKeys.begin())];
    if (slot) return std::unexpected(WindowStateError::Malformed);
    slot = value;
  }
  if (std::any_of(values.begin(), values.end(), [](const auto& v) { return !v; }))
    return std::unexpected(WindowStateError::Malformed);

  std::array<long long, 5> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    auto number = whole_number(*values[i]);
    if (!number) return std::unexpected(WindowStateError::Malformed);
    numbers[i] = *number;
  }
  auto zoom = decimal(*values[5]);
  if (!zoom) return std::unexpected(WindowStateError::Malformed);
  auto within = [](long long v, long long low, long long high) { return v >= low && v <= high; };
  std::span<const double> steps = zoom_steps();
  // Checked while still long long, before the casts to int below could change a value. The zoom
  // bounds rely on zoom_steps() being in ascending order.
  if (!within(numbers[0], -kFarthest, kFarthest) || !within(numbers[1], -kFarthest, kFarthest) ||
      !within(numbers[2], 1, kFarthest) || !within(numbers[3], 1, kFarthest) ||
      !within(numbers[4], 0, 1) || *zoom < steps.front() || *zoom > steps.back())
    return std::unexpected(WindowStateError::OutOfRange);
  WindowState state;
  state.normal = {static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                  static_cast<int>(numbers[2]), static_cast<int>(numbers[3])};
  state.maximized = numbers[4] == 1;
  state.zoom = *zoom;
  return state;
}

// For work areas spanning x 0 to 1920 and 1920 to 3840, a rectangle at x 1800 of width 400 is cut
// at 1920. Its cells start at 1800 and 1920, and each must lie on some work area; a gap between
// monitors leaves a cell uncovered.
bool on_work_areas(const DesktopRect& rect, const std::vector<MonitorArea>& monitors) {
  if (rect.width <= 0 || rect.height <= 0) return false;
  // The rectangle cut along every edge of the work areas inside it: each cell lies wholly
  // inside or wholly outside each work area, so it is covered when one cell point is.
  std::set<int> xs{rect.x, rect.x + rect.width}, ys{rect.y, rect.y + rect.height};
  for (const auto& monitor : monitors) {
    const DesktopRect& w = monitor.work_area;
    for (int x : {w.x, w.x + w.width})
      if (x > rect.x && x < rect.x + rect.width) xs.insert(x);
    for (int y : {w.y, w.y + w.height})
      if (y > rect.y && y < rect.y + rect.height) ys.insert(y);
  }
  // The last edge in each set only closes the cell before it. Both sets hold at least two edges
  // because empty rectangles were turned away above, so std::next stays valid.
  for (auto x = xs.begin(); std::next(x) != xs.end(); ++x)
    for (auto y = ys.begin(); std::next(y) != ys.end(); ++y) {
      bool covered = std::any_of(monitors.begin(), monitors.end(), [&](const MonitorArea& m) {
        return contains(m.work_area, *x, *y);
      });
      if (!covered) return false;
    }
  return true;
}

std::optional<MonitorArea> monitor_for(const std::optional<DesktopRect>& rect,
                                       const std::vector<MonitorArea>& monitors) {
  if (monitors.empty()) return std::nullopt;
  const MonitorArea* best = nullptr;
  long long most = 0;
  if (rect)
    for (const auto& monitor : monitors)
      if (long long shared = area(intersection(*rect, monitor.work_area)); shared > most) {
        most = shared;
        best = &monitor;
      }
  if (best) return *best;
  auto primary = std::find_if(monitors.begin(), monitors.end(),
                              [](const MonitorArea& m) { return m.primary; });
  // Without a monitor marked as primary the first in the list stands in; the list is not empty
  // here.
  return primary != monitors.end() ? *primary : monitors.front();
}

Placement place_window(const std::optional<WindowState>& remembered,
                       const std::vector<MonitorArea>& monitors, int initial_width,
                       int initial_height, int invisible_border) {
  if (!remembered) return {};
  Placement placement{std::nullopt, remembered->maximized, remembered->zoom};
  // A widened copy for the test only; centring below uses the real work areas. With a border of 7,
  // an area from x 0 to 1920 reaches from -7 to 1927, so a window pushed against the left edge at
  // x -7 still counts as on it. The top is not moved.
  std::vector<MonitorArea> reach = monitors;
  for (auto& monitor : reach) {
    monitor.work_area.x -= invisible_border;
    monitor.work_area.width += 2 * invisible_border;
    monitor.work_area.height += invisible_border;
  }
  if (on_work_areas(remembered->normal, reach)) {
    placement.rect = remembered->normal;
    return placement;
  }
  // Without monitors the rectangle stays nullopt, while the maximized state and zoom are still
  // returned.
  if (auto primary = monitor_for(std::nullopt, monitors)) {
    const DesktopRect& area = primary->work_area;
    // Cut to the work area first, so the margins below cannot be negative: a width of 1200 on an
    // area of 1920 starts 360 from its left edge.
    int width = std::min(initial_width, area.width), height = std::min(initial_height, area.height);
    placement.rect = DesktopRect{area.x + (area.width - width) / 2,
                                 area.y + (area.height - height) / 2, width, height};
  }
  return placement;
}

}  // namespace shell
