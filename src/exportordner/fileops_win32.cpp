#include <windows.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "exportordner/fileops.h"
#include "platform/system.h"

namespace exportordner::fileops {

namespace {

// mingw's headers declare these only for a newer SDK level than they otherwise assume.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;

struct DispositionInfoEx {
  DWORD flags;
};

// FILE_RENAME_INFO as FileRenameInfoEx reads it: Flags in place of ReplaceIfExists.
struct RenameInfoEx {
  DWORD flags;
  HANDLE root_directory;
  DWORD file_name_length;  // in bytes
  WCHAR file_name[1];
};

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes now and reports whether that worked.
  bool close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The path as the file calls take it. Beyond MAX_PATH (248 for a folder) they need the
// extended form, "\\?\C:\..." or "\\?\UNC\server\share\...", which takes only a whole,
// normalised path: GetFullPathNameW makes it one. A download name of 255 units in a deep
// folder goes past MAX_PATH.
std::wstring system_path(const Path& path) {
  constexpr std::size_t kShortEnough = MAX_PATH - 12;
  const std::wstring& native = path.native();
  if (native.size() < kShortEnough || native.starts_with(L"\\\\?\\")) return native;
  DWORD length = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
  if (length == 0) return native;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(native.c_str(), length, full.data(), nullptr);
  full.resize(length);
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return std::wstring(L"\\\\?\\UNC\\").append(full, 2);
  return std::wstring(L"\\\\?\\").append(full);
}

std::unexpected<OsError> error(DWORD code) {
  return std::unexpected(OsError{static_cast<int>(code)});
}
std::unexpected<OsError> last_error() {
  return error(GetLastError());
}

void count(std::atomic<std::uint64_t>& counter) {
  counter.fetch_add(1, std::memory_order_relaxed);
}

// The second try of a rename that MoveFileExW was refused: through a handle, with POSIX
// semantics, which replace a target that another program holds open with delete sharing
// (Windows 10 version 1607 and later, on NTFS). A read-only target stays refused.
bool rename_posix(const Path& from, const Path& to) {
  Handle file(CreateFileW(system_path(from).c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return false;
  std::error_code ignored;
  const std::wstring target = system_path(std::filesystem::absolute(to, ignored));
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<std::byte> buffer(offsetof(RenameInfoEx, file_name) + name_bytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
  info->flags = kRenameReplaceIfExists | kRenamePosixSemantics;
  info->root_directory = nullptr;
  info->file_name_length = static_cast<DWORD>(name_bytes);
  std::memcpy(info->file_name, target.c_str(), name_bytes + sizeof(wchar_t));
  return SetFileInformationByHandle(file.get(), kFileRenameInfoEx, info,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

std::expected<void, OsError> move_replacing(const Path& from, const Path& to, DWORD flags) {
  // Windows refuses to replace a read-only file, and the user set the attribute to keep the
  // file as it is; Wine's rename replaces it all the same. Asked first, so that such a file
  // stays wherever the program runs.
  WIN32_FILE_ATTRIBUTE_DATA old;
  if (GetFileAttributesExW(system_path(to).c_str(), GetFileExInfoStandard, &old) &&
      (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
      !(old.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return error(ERROR_ACCESS_DENIED);
  if (MoveFileExW(system_path(from).c_str(), system_path(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | flags))
    return {};
  const DWORD refused = GetLastError();
  if (refused == ERROR_ACCESS_DENIED && rename_posix(from, to)) return {};
  // The first refusal says why; the second try's own failure (87 where the file system or
  // the system has no POSIX semantics) would only hide it.
  return error(refused);
}

// Attributes of what the path names, through links: a link's own attributes say nothing of
// its target, so a reparse point is opened (which follows it) and asked again.
std::optional<DWORD> attributes(const Path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return data.dwFileAttributes;
  Handle target(CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!target.valid() || !GetFileInformationByHandle(target.get(), &info)) return std::nullopt;
  return info.dwFileAttributes;
}

std::expected<void, OsError> write_all(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, content.data(), chunk, &written, nullptr)) return last_error();
    content.remove_prefix(written);
  }
  return {};
}

}  // namespace

std::string OsError::text() const {
  return platform::system_message(code) + " (os error " + std::to_string(code) + ")";
}

bool OsError::name_taken() const {
  return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

Counters& counters() {
  static Counters instance;
  return instance;
}

std::expected<void, OsError> rename_replace(const Path& from, const Path& to) {
  count(counters().renames);
  return move_replacing(from, to, 0);
}

std::expected<void, OsError> rename_new(const Path& from, const Path& to) {
  count(counters().renames);
  if (MoveFileExW(system_path(from).c_str(), system_path(to).c_str(), 0)) return {};
  return last_error();
}

std::expected<void, OsError> remove_file(const Path& path) {
  count(counters().removals);
  if (DeleteFileW(system_path(path).c_str())) return {};
  const DWORD refused = GetLastError();
  if (refused != ERROR_ACCESS_DENIED) return error(refused);
  // Read-only, or open elsewhere: POSIX semantics take the name away at once and ignore the
  // read-only attribute (Windows 10 version 1809 and later).
  Handle file(CreateFileW(system_path(path).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  DispositionInfoEx info{kDispositionDelete | kDispositionPosixSemantics |
                         kDispositionIgnoreReadOnly};
  if (file.valid() &&
      SetFileInformationByHandle(file.get(), kFileDispositionInfoEx, &info, sizeof info))
    return {};
  return error(refused);
}

namespace {

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

Reservation::~Reservation() = default;

std::expected<std::shared_ptr<const Reservation>, OsError> hold_existing(const Path&) {
  return error(ERROR_NOT_SUPPORTED);
}

bool remove_if_abandoned(const Path&, std::chrono::seconds) {
  return false;
}

std::expected<std::shared_ptr<const Reservation>, OsError> create_new(const Path& path) {
  Handle file(CreateFileW(system_path(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    // A folder under the name is refused as access denied; the name is taken all the same.
    const DWORD refused = GetLastError();
    if (refused == ERROR_ACCESS_DENIED && attributes(path)) return error(ERROR_ALREADY_EXISTS);
    return error(refused);
  }
  // NOTE: Not held open, or the engine could not replace it. An NTFS file's identity
  // carries a sequence number and is not given again when the file is removed.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) {
    const DWORD failed = GetLastError();
    file.close();
    DeleteFileW(system_path(path).c_str());
    return error(failed);
  }
  return std::make_shared<const Reservation>(identity_of(info), -1);
}

std::expected<void, OsError> remove_if_same(const Path& path, const Reservation& reservation) {
  count(counters().removals);
  // Asked and removed through the same handle: the name cannot change hands in between.
  Handle file(CreateFileW(system_path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                          nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return last_error();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) return last_error();
  if (identity_of(info) != reservation.identity()) return error(ERROR_FILE_NOT_FOUND);
  FILE_DISPOSITION_INFO dispose{TRUE};
  if (SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose, sizeof dispose))
    return {};
  const DWORD refused = GetLastError();
  // Read-only: POSIX semantics ignore the attribute (Windows 10 version 1809 and later).
  DispositionInfoEx posix{kDispositionDelete | kDispositionPosixSemantics |
                          kDispositionIgnoreReadOnly};
  if (SetFileInformationByHandle(file.get(), kFileDispositionInfoEx, &posix, sizeof posix))
    return {};
  return error(refused);
}

bool exists(const Path& path) {
  count(counters().attribute_queries);
  return attributes(path).has_value();
}

bool is_directory(const Path& path) {
  count(counters().attribute_queries);
  auto found = attributes(path);
  return found && (*found & FILE_ATTRIBUTE_DIRECTORY);
}

bool name_taken(const Path& path) {
  count(counters().attribute_queries);
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

std::expected<void, OsError> create_directories(const Path& path) {
  if (path.empty()) return {};
  if (CreateDirectoryW(system_path(path).c_str(), nullptr)) return {};
  DWORD refused = GetLastError();
  if (refused == ERROR_ALREADY_EXISTS) {
    if (auto found = attributes(path); found && (*found & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return error(refused);
  }
  // Create what is missing above it, then this one.
  const Path parent = path.parent_path();
  if (refused != ERROR_PATH_NOT_FOUND || parent == path || parent.empty()) return error(refused);
  if (auto above = fileops::create_directories(parent); !above) return above;
  if (CreateDirectoryW(system_path(path).c_str(), nullptr) ||
      GetLastError() == ERROR_ALREADY_EXISTS)
    return {};
  return last_error();
}

std::expected<std::string, ReadError> read_small_file(const Path& path, std::size_t limit) {
  const auto failed = [] {
    return std::unexpected(ReadError{ReadError::Kind::Failed, {static_cast<int>(GetLastError())}});
  };
  const auto refused = [](ReadError::Kind kind) { return std::unexpected(ReadError{kind, {}}); };
  // A folder cannot be opened as a file at all; asked first, it is told apart from a file
  // that may not be read.
  if (const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return refused(ReadError::Kind::NotRegularFile);
  Handle file(CreateFileW(system_path(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return failed();
  // A device or a pipe behind the name is no file of ours.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return refused(ReadError::Kind::NotRegularFile);
  if (!GetFileInformationByHandle(file.get(), &info)) return failed();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return refused(ReadError::Kind::NotRegularFile);
  if (((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow) > limit)
    return refused(ReadError::Kind::TooLarge);
  // Read to its end, not to the size asked: the file may grow meanwhile.
  std::string content;
  char buffer[4096];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return failed();
    if (n == 0) break;
    if (content.size() + n > limit) return refused(ReadError::Kind::TooLarge);
    content.append(buffer, n);
  }
  return content;
}

std::expected<void, OsError> replace_contents(const Path& path, std::string_view content) {
  // A rename replaces a file whatever a write into it would be allowed, so a read-only
  // file is refused here as such a write would be. The new file takes over the old one's
  // other attributes (hidden, say).
  WIN32_FILE_ATTRIBUTE_DATA old;
  const bool present =
      GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &old) &&
      !(old.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  if (present && (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
    return error(ERROR_ACCESS_DENIED);
  const DWORD kept = present
                         ? old.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
                         : 0;

  // Unique per process and call, so that two writers never share a temporary file.
  static std::atomic<std::uint64_t> serial{0};
  Path temporary = path;
  temporary += L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
               std::to_wstring(serial.fetch_add(1, std::memory_order_relaxed)) + L".neu";
  Handle file(CreateFileW(system_path(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          kept ? kept : FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return last_error();
  auto written = write_all(file.get(), content);
  // Without the flush a crash soon after the rename can leave an empty file behind it.
  if (written && !FlushFileBuffers(file.get())) written = last_error();
  if (!file.close() && written) written = last_error();
  if (written) {
    count(counters().renames);
    written = move_replacing(temporary, path, MOVEFILE_WRITE_THROUGH);
  }
  if (!written) DeleteFileW(system_path(temporary).c_str());
  return written;
}

}  // namespace exportordner::fileops
