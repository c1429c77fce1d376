// The few file operations the export folder needs, behind one small layer so that the
// Windows calls can take the place of the POSIX ones.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace exportordner::fileops {

using Path = std::filesystem::path;

// An operating-system error.
struct OsError {
  int code = 0;
  // "{system text} (os error {code})"
  std::string text() const;
  // Whether the error says that the name was already taken.
  bool name_taken() const;
};

// Which file a name stood for, by the file system's own identity of it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Moves from onto to, replacing a file that already bears that name; on Windows never a
// read-only one (ERROR_ACCESS_DENIED).
std::expected<void, OsError> rename_replace(const Path& from, const Path& to);
// Moves from onto to only while no file bears that name, in one step with the test, so
// that of two processes moving onto one name the second is refused (name_taken()).
std::expected<void, OsError> rename_new(const Path& from, const Path& to);
std::expected<void, OsError> remove_file(const Path& path);
// An empty file that the shell created under a name, and which file it was.
// NOTE: On Linux the file stays open while the reservation lives: a removed file's inode
// number is free for the next file at once, and only an open one keeps it from being
// given again. The open file also holds a lock that tells a later start that the file is
// still in use (remove_if_abandoned).
class Reservation {
 public:
  Reservation(FileIdentity identity, int held) : identity_(identity), held_(held) {}
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  ~Reservation();
  const FileIdentity& identity() const { return identity_; }

 private:
  FileIdentity identity_;
  int held_;  // the open file on Linux, -1 elsewhere
};

// Creates an empty file under a name nothing bears yet, in one step with the test, so that
// of two processes asking at once only one gets it.
std::expected<std::shared_ptr<const Reservation>, OsError> create_new(const Path& path);
// Holds the empty file that another program made under the name, as create_new holds its
// own (where an engine removed the shell's file and made its own in its place). Refused
// where the name stands for no empty file, and on Windows.
std::expected<std::shared_ptr<const Reservation>, OsError> hold_existing(const Path& path);
// Removes the file only while the name still stands for the reserved file.
// NOTE: On Linux between the test and the removal another process could put a file of its
// own under the name; Windows asks and removes through one handle.
std::expected<void, OsError> remove_if_same(const Path& path, const Reservation& reservation);

// Removes an empty file that no reservation of any process holds any more and that has
// not changed for `quiet`: what a run that was killed left. False where it is held, not
// empty, changed since, or gone, and on Windows, where a reservation holds no lock (the
// engine must be able to replace the file).
bool remove_if_abandoned(const Path& path, std::chrono::seconds quiet);

// Attribute queries, following links; a query that fails counts as "no".
bool exists(const Path& path);
bool is_directory(const Path& path);
// Whether anything bears the name, also a link that leads nowhere.
bool name_taken(const Path& path);

std::expected<void, OsError> create_directories(const Path& path);
// Why a file was not read: the system's error, or what was found under its name.
struct ReadError {
  enum class Kind { Failed, NotRegularFile, TooLarge };
  Kind kind = Kind::Failed;
  OsError os;  // for Failed
};
// The whole content of a regular file (links followed) of at most limit bytes. Nothing else
// is read, and nothing waits: a FIFO, a device or a folder under the name is refused.
std::expected<std::string, ReadError> read_small_file(const Path& path, std::size_t limit);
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
