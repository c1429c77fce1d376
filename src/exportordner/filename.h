// File names that the shell makes up from what a server or a page suggests: one rule for
// every platform, with what differs between file systems stated per platform.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace exportordner {

// The name that stands in for one that names nothing (empty, "." or "..").
inline constexpr std::string_view NAME_OHNE_NAMEN = "export";

// What one platform's file systems allow in a single file name. A platform states its
// rules (filename_posix.cpp); the neutral code below applies them.
struct FileNameRules {
  // The longest name, counted in the platform's own unit: bytes of UTF-8 on Linux,
  // UTF-16 code units on Windows.
  std::size_t max_units;
  // How many of those units one character takes.
  std::size_t (*units)(char32_t c);
  // Characters that end a path component; a name is what follows the last of them.
  bool (*separator)(char32_t c);
  // Whether a character may stand in a name at all; any other becomes "_".
  bool (*allowed)(char32_t c);
  // Whether the platform refuses this name however it is spelled (a device name); such a
  // name gets "_" in front. nullptr: no name is reserved.
  bool (*reserved)(std::string_view name) = nullptr;
  // Whether a character may end a name; those that may not are dropped from the end.
  // nullptr: any may.
  bool (*may_end_name)(char32_t c) = nullptr;
};

const FileNameRules& platform_file_name_rules();

// A file name split at its last dot, unless that dot opens the name; the extension may be
// empty ("Bericht." has the extension "").
struct SplitName {
  std::string_view stem;
  std::optional<std::string_view> extension;
};
SplitName split_extension(std::string_view name);

// The longest start of valid UTF-8 text that takes at most max_units, cut between
// characters.
std::string_view cut_to_units(std::string_view text, std::size_t max_units,
                              const FileNameRules& rules);

// stem + tail, the stem cut so that the whole fits the platform's longest name; when even
// one character of the stem leaves no room for the tail, the whole is cut from the end.
std::string fit_name(std::string_view stem, std::string_view tail, const FileNameRules& rules);

// The single file name to store what was suggested under, as UTF-8 text: its last
// component, invalid bytes as U+FFFD, characters the platform does not allow as "_",
// those that may not end a name dropped from its end, NAME_OHNE_NAMEN for a name that
// names nothing, a reserved name with "_" in front, and a name too long for the file
// system shortened at a character boundary, keeping its extension.
std::string safe_file_name(std::string_view suggested,
                           const FileNameRules& rules = platform_file_name_rules());

}  // namespace exportordner
