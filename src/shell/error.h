#pragma once

#include <string>

namespace shell {

// A failure of the window shell, with a description for people.
struct Error {
  std::string message;
};

}  // namespace shell
