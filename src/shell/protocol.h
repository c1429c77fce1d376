// What both halves of the script bridge agree on, the page's side and the shell's: how a
// call's command name and arguments travel, and the one answer a page gets when a call is
// refused or the shell fails. It needs nothing but the tree's UTF-8 decoder and its ASCII
// helpers (a header), which depend on nothing either, so that a backend can compile them
// into code that runs inside the engine's own processes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell::protocol {

// Arguments whose text is longer are dropped before they leave the page's process: no
// command reads them, and a page must not make the shell copy a gigabyte.
inline constexpr std::size_t MAX_ARGUMENT_BYTES = std::size_t{1} << 20;

// What of the page's arguments travels on: the text itself, or nothing when it is too long.
std::string_view arguments_to_carry(std::string_view arguments);

// The command name of a call. The page's script sends the name as a JSON string literal
// (what JSON.stringify makes of it), so that a NUL or a lone surrogate reaches the shell
// instead of ending the name. The result is the name as a scalar value string in UTF-8:
// NULs kept, lone surrogates (and bytes that are not UTF-8) U+FFFD. Text that is not such
// a literal (sent past our script) is taken as it is, in the same UTF-8 form.
std::string command_from_wire(std::string_view literal);

// A command name as it travels on: names longer than MAX_ARGUMENT_BYTES in UTF-8 are cut to
// their longest prefix of whole characters within it, as the arguments are dropped, so that
// no page makes the shell build and copy a refusal of many megabytes. `name` is UTF-8.
std::string_view command_to_carry(std::string_view name);

// The longest prefix of whole characters of `text` (UTF-8) whose JSON string escaping (only
// what JSON requires: a quote or backslash two bytes, a control character two or six) takes
// at most `limit` bytes. A reply quotes a page's text (a refused name, a call's id): cut so,
// a megabyte of controls or quotes cannot become several megabytes of answer.
std::string_view escaped_prefix(std::string_view text, std::size_t limit);

// The command literal of a call as it leaves the page's process: unchanged when it is no
// longer than the limit, else the JSON string literal of its name cut by command_to_carry.
std::string command_literal_to_carry(std::string_view literal);

// The text a refused call is rejected with: the command name exactly as the page sent it.
// The shell's own failures are answered with it too, so the page never sees another text.
std::string refusal_text(std::string_view command);

}  // namespace shell::protocol
