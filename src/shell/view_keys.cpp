#include "shell/view_keys.h"

#include <array>
#include <ranges>

namespace shell {

namespace {

constexpr std::array<double, 17> kSteps = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                           1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// Factors closer than this count as the same step (a factor read back from an engine may
// not be the one set, to the last bit).
constexpr double kSame = 0.001;

}  // namespace

std::span<const double> zoom_steps() {
  return kSteps;
}

double zoom_after(double current, int direction) {
  if (direction > 0) {
    for (double step : kSteps)
      if (step > current + kSame) return step;
    return kSteps.back() > current ? kSteps.back() : current;
  }
  if (direction < 0) {
    for (double step : std::views::reverse(kSteps))
      if (step < current - kSame) return step;
    return kSteps.front() < current ? kSteps.front() : current;
  }
  return 1.0;
}

}  // namespace shell
