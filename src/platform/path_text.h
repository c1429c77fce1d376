// The one crossing between paths and our UTF-8 text: labels, the remembered-folder file,
// the page's answers and message lines turn paths into text here, and text back into paths.
// Never std::filesystem::path(std::string) nor path::string(): on Windows both go through
// the ANSI code page, and string() throws on an unpaired surrogate.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Path = std::filesystem::path;

// The path as UTF-8 text. On Windows a path is UTF-16, and an unpaired surrogate becomes
// U+FFFD; on Linux it is bytes, and those that are not UTF-8 become U+FFFD.
std::string path_to_text(const Path& path);

// The path that UTF-8 text names.
Path path_from_text(std::string_view text);

// Whether the system can take the text as a path at all: never with a NUL, which would end
// it early and name another file; on Windows never with a control character either.
bool usable_as_path(std::string_view text);

// The last named component of a folder path, by the platform's rules: "/a/b/" and
// "D:\Export\Kunden\" give "b" and "Kunden"; a root ("/", "D:\") and a
// path that ends in "." or ".." have none.
std::optional<Path> last_component(const Path& path);

}  // namespace platform
