// The few file operations the export folder needs, behind one small layer so that the
// Windows calls can take the place of the POSIX ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace exportordner::fileops {

using Path = std::filesystem::path;

// An operating-system error.
struct OsError {
  int code = 0;
  // "{system text} (os error {code})"
  std::string text() const;
};

// Moves from onto to, replacing a file that already bears that name.
std::expected<void, OsError> rename_replace(const Path& from, const Path& to);
std::expected<void, OsError> remove_file(const Path& path);

// Attribute queries, following links; a query that fails counts as "no".
bool exists(const Path& path);
bool is_directory(const Path& path);

std::expected<void, OsError> create_directories(const Path& path);
std::expected<std::string, OsError> read_file(const Path& path);
// Writes the whole content to a new file beside path and renames it over path, so that
// path always holds either the old or the new content. A read-only file (no write
// permission; on Windows the read-only attribute) is left alone and refused as a write
// into it would be; a replaced file keeps its permissions.
std::expected<void, OsError> replace_contents(const Path& path, std::string_view content);

// How many system calls of each kind the layer has made, for the benchmark.
struct Counters {
  std::atomic<std::uint64_t> renames{0};
  std::atomic<std::uint64_t> attribute_queries{0};
  std::atomic<std::uint64_t> removals{0};
};
Counters& counters();

}  // namespace exportordner::fileops
