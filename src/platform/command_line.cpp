/*
 * Splits in one pass with a single index: first the program name, then one round of the outer loop
 * per argument. The name is pushed even when the line is empty, so the result has at least one
 * element.
 */
#include "platform/command_line.h"

namespace platform {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;

  // The program name: quotes group and are dropped, backslashes are plain characters.
  std::string program;
  bool in_quotes = false;
  for (; i < line.size() && (in_quotes || !is_blank(line[i])); ++i) {
    if (line[i] == '"')
      in_quotes = !in_quotes;
    else
      program += line[i];
  }
  arguments.push_back(std::move(program));

  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    // Trailing blanks end here without adding an empty argument; a quoted "" does add one.
    if (i == line.size()) break;
    std::string argument;
    in_quotes = false;
    for (;;) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      // literal says whether the character at i belongs to the argument. For \\\" the count is 3:
      // odd, so one backslash and the quote are kept.
      bool literal = true;
      if (i < line.size() && line[i] == '"') {
        if (backslashes % 2 == 0) {
          if (in_quotes && i + 1 < line.size() && line[i + 1] == '"')
            ++i;  // "" inside quotes: one literal quote, still inside
          else {
            literal = false;
            in_quotes = !in_quotes;
          }
        }
        backslashes /= 2;
      }
      argument.append(backslashes, '\\');
      if (i == line.size() || (!in_quotes && is_blank(line[i]))) break;
      if (literal) argument += line[i];
      ++i;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace platform
