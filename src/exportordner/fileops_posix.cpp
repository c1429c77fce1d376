#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "exportordner/fileops.h"

namespace exportordner::fileops {

namespace {

std::unexpected<OsError> last_error() {
  return std::unexpected(OsError{errno});
}

void count(std::atomic<std::uint64_t>& counter) {
  counter.fetch_add(1, std::memory_order_relaxed);
}

std::expected<void, OsError> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::string OsError::text() const {
  return std::error_code(code, std::generic_category()).message() + " (os error " +
         std::to_string(code) + ")";
}

bool OsError::name_taken() const {
  return code == EEXIST;
}

Counters& counters() {
  static Counters instance;
  return instance;
}

std::expected<void, OsError> rename_replace(const Path& from, const Path& to) {
  count(counters().renames);
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

std::expected<void, OsError> rename_new(const Path& from, const Path& to) {
  count(counters().renames);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // Where the file system has no such rename, a second link fails in the same way on a
  // taken name; the temporary name then goes.
  if (errno != EINVAL && errno != ENOSYS) return last_error();
  if (::link(from.c_str(), to.c_str()) != 0) return last_error();
  (void)::unlink(from.c_str());
  return {};
}

std::expected<void, OsError> remove_file(const Path& path) {
  count(counters().removals);
  if (::unlink(path.c_str()) != 0) return last_error();
  return {};
}

namespace {

FileIdentity identity_of(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

Reservation::~Reservation() {
  if (held_ >= 0) ::close(held_);
}

std::expected<std::shared_ptr<const Reservation>, OsError> create_new(const Path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return last_error();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    auto error = last_error();
    ::unlink(path.c_str());
    ::close(fd);
    return error;
  }
  // Between the creation and the lock another start may have found the file unlocked and
  // removed it as a leftover: then the name no longer stands for this file, and counts as
  // taken.
  struct stat now;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lstat(path.c_str(), &now) != 0 ||
      identity_of(now) != identity_of(st)) {
    ::close(fd);
    return std::unexpected(OsError{EEXIST});
  }
  return std::make_shared<const Reservation>(identity_of(st), fd);
}

namespace {

// The empty regular file the name stands for, open and locked; -1 where it is none, or
// another process holds it.
int lock_empty(const Path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st, named;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size == 0 && ::lstat(path.c_str(), &named) == 0 &&
      identity_of(named) == identity_of(st))
    return fd;
  ::close(fd);
  return -1;
}

}  // namespace

std::expected<std::shared_ptr<const Reservation>, OsError> hold_existing(const Path& path) {
  int fd = lock_empty(path);
  if (fd < 0) return std::unexpected(OsError{EBUSY});
  struct stat st;
  ::fstat(fd, &st);
  return std::make_shared<const Reservation>(identity_of(st), fd);
}

bool remove_if_abandoned(const Path& path, std::chrono::seconds quiet) {
  // Removed while the lock is held: a start creating a file of this name at the same moment
  // finds it gone once it has its lock, and takes another name.
  int fd = lock_empty(path);
  if (fd < 0) return false;
  struct stat st;
  struct timespec now;
  bool removed = ::fstat(fd, &st) == 0 && ::clock_gettime(CLOCK_REALTIME, &now) == 0 &&
                 now.tv_sec - st.st_mtim.tv_sec >= quiet.count() && ::unlink(path.c_str()) == 0;
  if (removed) count(counters().removals);
  ::close(fd);
  return removed;
}

std::expected<void, OsError> remove_if_same(const Path& path, const Reservation& reservation) {
  count(counters().removals);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return last_error();
  if (identity_of(st) != reservation.identity()) return std::unexpected(OsError{ESTALE});
  if (::unlink(path.c_str()) != 0) return last_error();
  return {};
}

bool exists(const Path& path) {
  count(counters().attribute_queries);
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const Path& path) {
  count(counters().attribute_queries);
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool name_taken(const Path& path) {
  count(counters().attribute_queries);
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::expected<void, OsError> create_directories(const Path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return std::unexpected(OsError{ec.value()});
  return {};
}

std::expected<std::string, ReadError> read_small_file(const Path& path, std::size_t limit) {
  const auto failed = [] { return std::unexpected(ReadError{ReadError::Kind::Failed, {errno}}); };
  const auto refused = [](ReadError::Kind kind) { return std::unexpected(ReadError{kind, {}}); };
  // Asked before the open, so that a device is not even opened; asked again of what was
  // opened, since the name may have changed in between. Without O_NONBLOCK the open of a
  // FIFO would wait for a writer.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return failed();
  if (!S_ISREG(st.st_mode)) return refused(ReadError::Kind::NotRegularFile);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failed();
  std::expected<std::string, ReadError> content{std::in_place};
  if (::fstat(fd, &st) != 0) {
    content = failed();
  } else if (!S_ISREG(st.st_mode)) {
    content = refused(ReadError::Kind::NotRegularFile);
  } else if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    content = refused(ReadError::Kind::TooLarge);
  } else {
    // Read to its end, not to the size fstat gave: the file may grow meanwhile.
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) content = failed();
      if (n <= 0) break;
      if (content->size() + static_cast<std::size_t>(n) > limit) {
        content = refused(ReadError::Kind::TooLarge);
        break;
      }
      content->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return content;
}

std::expected<void, OsError> replace_contents(const Path& path, std::string_view content) {
  // A rename replaces a file whatever its permissions say, so a read-only file is refused
  // here, as a write into it would be; the new file keeps the old one's permissions.
  // NOTE: No write permission bit at all counts as read-only also for root, whom the
  // kernel would let write.
  struct stat alt;
  const bool vorhanden = ::stat(path.c_str(), &alt) == 0 && S_ISREG(alt.st_mode);
  if (vorhanden) {
    if ((alt.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return std::unexpected(OsError{EACCES});
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return last_error();
  }
  // Unique per process and call, so that two writers never share a temporary file.
  static std::atomic<std::uint64_t> serial{0};
  Path temporary = path;
  temporary += std::string(".")
                   .append(std::to_string(::getpid()))
                   .append(".")
                   .append(std::to_string(serial.fetch_add(1, std::memory_order_relaxed)))
                   .append(".neu");
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return last_error();
  auto written = write_all(fd, content);
  if (written && vorhanden && ::fchmod(fd, alt.st_mode & 07777) != 0) written = last_error();
  // Without the flush a crash soon after the rename can leave an empty file behind it.
  if (written && ::fsync(fd) != 0) written = last_error();
  if (::close(fd) != 0 && written) written = last_error();
  if (written) written = rename_replace(temporary, path);
  if (!written) ::unlink(temporary.c_str());
  return written;
}

}  // namespace exportordner::fileops
