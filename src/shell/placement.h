// Where a window opens and how large: the application's sizes fitted to the monitor, and
// the size, place, maximized state and zoom that a window had when it was last used, in a
// small text of its own. Backends report the monitors and the window's rectangle and carry
// out what these rules give; they decide none of it.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace shell {

// A connected monitor: the part of it that windows may take (without the panels and
// task bars) and whether it is the primary one.
struct MonitorArea {
  DesktopRect work_area;
  bool primary = false;
};

// --- Sizes on a small screen ------------------------------------------------------------

// An inner size that fits a monitor: each dimension as asked where it fits the work area
// with the window's own parts (`frame`: menu bar, borders) around it, else as much as
// fits, and never less than one pixel. All three in logical pixels.
LogicalSize fit_inner_size(LogicalSize wanted, LogicalSize work_area, LogicalSize frame);

// --- The window as it was last used -----------------------------------------------------

enum class WindowStateError {
  Malformed,   // not lines of known keys with one value each, or a key twice or missing
  OutOfRange,  // a size below one pixel, a coordinate or size beyond any screen, a zoom
               // outside the engines' range
};
std::string_view describe(WindowStateError error);

// The text that remembers a state, and back. The text is lines "key value", in this order:
// x, y, width, height, maximized (0 or 1), zoom; parse takes them in any order, and
// nothing else.
std::string format_window_state(const WindowState& state);
std::expected<WindowState, WindowStateError> parse_window_state(std::string_view text);

// Whether a rectangle lies wholly on the work areas of the monitors, on one or across
// several.
bool on_work_areas(const DesktopRect& rect, const std::vector<MonitorArea>& monitors);

// Where a window opens: nothing remembered leaves the window system its own choice at the
// initial size; a remembered rectangle still on the monitors' work areas is used as it is;
// one that is not (a monitor gone, the resolution lower) gives way to the initial size
// centred on the primary monitor's work area. The maximized state and the zoom are
// taken either way. `invisible_border`: how far a window's outer rectangle reaches
// beyond what is seen of it on the left, the right and below (Windows' resizing border),
// and so beyond a work area that the window is pushed against.
struct Placement {
  std::optional<DesktopRect> rect;  // nullopt: the window system places the initial size
  bool maximized = false;
  std::optional<double> zoom;  // nullopt: the engine's own
};
Placement place_window(const std::optional<WindowState>& remembered,
                       const std::vector<MonitorArea>& monitors, int initial_width,
                       int initial_height, int invisible_border = 0);

// The monitor a window at `rect` opens on: the one whose work area holds most of it, the
// primary one when none does (or nullopt without monitors).
std::optional<MonitorArea> monitor_for(const std::optional<DesktopRect>& rect,
                                       const std::vector<MonitorArea>& monitors);

// How long a window's state rests unchanged before it is written: a drag of the window
// reports every step, and only where it stops counts.
inline constexpr std::chrono::milliseconds kWindowStateSettle{500};

}  // namespace shell
