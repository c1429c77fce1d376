// What the keys of a browser do to the view, as the shell offers them on every platform:
// reload (F5, Ctrl+R) and the zoom (Ctrl+Plus, Ctrl+Minus, Ctrl+0) in the steps of the
// Windows engine, so that the two platforms zoom alike.
#pragma once

#include <span>

namespace shell {

enum class ViewAction { Reload, ZoomIn, ZoomOut, ZoomReset, DeveloperTools };

// The zoom factors a step goes through, smallest first; 1 is the page's own size.
std::span<const double> zoom_steps();

// The factor after one step up (+1) or down (-1) from `current`, which need not be one of
// the steps; any other direction gives 1. At either end the factor stays.
double zoom_after(double current, int direction);

}  // namespace shell
