#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace {

using Arguments = std::vector<std::string>;

// The C runtime's own examples and the corners around them.
TEST(CommandLine, SplitAsTheCRuntimeDoes) {
  struct Case {
    std::string_view line;
    Arguments arguments;
  };
  const Case cases[] = {
      {R"(prog)", {"prog"}},
      {R"()", {""}},
      {R"(prog a b)", {"prog", "a", "b"}},
      {"prog\ta  \t b ", {"prog", "a", "b"}},
      {R"("C:\Program Files\App\app.exe" --adresse test)",
       {R"(C:\Program Files\App\app.exe)", "--adresse", "test"}},
      // In the program name quotes only group, and a backslash is a plain character.
      {R"(C:\a"b c"\d.exe x)", {R"(C:\ab c\d.exe)", "x"}},
      {R"(pro\"g x)", {R"(pro\g x)"}},
      // Microsoft's table.
      {R"(p "abc" d e)", {"p", "abc", "d", "e"}},
      {R"(p a\\b d"e f"g h)", {"p", R"(a\\b)", "de fg", "h"}},
      {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
      {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
      {R"(p a"b"" c d)", {"p", R"(ab" c d)"}},
      // An empty argument, and one that is only quotes.
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p """")", {"p", "\""}},
      {R"(p "a""b")", {"p", "a\"b"}},
      // A trailing backslash, with and without a quote after it.
      {R"(p C:\Daten\ x)", {"p", R"(C:\Daten\)", "x"}},
      {R"(p "C:\Daten\\" x)", {"p", R"(C:\Daten\)", "x"}},
      // An open quote runs to the end.
      {R"(p "a b)", {"p", "a b"}},
      {"p --adresse=http://127.0.0.1:3000 ümlaut",
       {"p", "--adresse=http://127.0.0.1:3000", "ümlaut"}},
      // Nothing in the program name's place but the option.
      {R"(--adresse test)", {"--adresse", "test"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::split_command_line(c.line), c.arguments) << c.line;
}

}  // namespace
