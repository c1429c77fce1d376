// A Windows command line split into its arguments the way the C runtime splits it for main:
// https://learn.microsoft.com/cpp/c-language/parsing-c-command-line-arguments
// Platform neutral, so that the rules are tested everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments of command_line, program name first. Blanks and tabs outside double quotes
// separate arguments; in the program name quotes only group. Elsewhere 2n backslashes
// before a quote give n backslashes and the quote groups, 2n+1 give n and a literal quote,
// backslashes before anything else stay, and "" inside quotes is a literal quote. Works on
// UTF-8 as on any text in which those five characters are single bytes.
std::vector<std::string> split_command_line(std::string_view command_line);

}  // namespace platform
