#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/command_line.h"
#include "platform/system.h"
#include "platform/text.h"

namespace platform {

std::string system_message(int code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::unique_ptr<wchar_t, decltype(&LocalFree)> owner(buffer, &LocalFree);
  if (length == 0) return "Unbekannter Fehler";
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.remove_suffix(1);
  return utf16_to_utf8(text);
}

std::vector<std::string> process_arguments(int, char**) {
  return split_command_line(utf16_to_utf8(std::wstring_view(GetCommandLineW())));
}

void prepare_standard_error() {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  int fd = _fileno(stderr);
  if (fd < 0 || _get_osfhandle(fd) == -1 || _get_osfhandle(fd) == -2) {
    // The runtime of a desktop program may have left the stream unconnected although the
    // starter handed over a handle; connect it.
    int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (opened < 0) return;
    if (fd < 0 || _dup2(opened, fd) != 0) return;
  }
  // Text mode would turn each "\n" into "\r\n"; the lines are the same bytes as on Linux.
  _setmode(fd, _O_BINARY);
  // The runtime buffers the stream when it is a file or a pipe; without a buffer a line
  // written anywhere in the program goes out when it is written.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void write_standard_error(std::string_view line) {
  // NOTE: Past the stream's own write: an unbuffered stream of this runtime may write a
  // line in two pieces. Whatever the stream holds goes first, then the line in one write
  // (the descriptor is in binary mode), under the stream's lock, so that lines of two
  // threads never interleave.
  _lock_file(stderr);
  std::fflush(stderr);
  const int fd = _fileno(stderr);
  if (fd >= 0 && _get_osfhandle(fd) >= 0) {
    const char* data = line.data();
    std::size_t rest = line.size();
    while (rest > 0) {
      const int written =
          _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(rest, 1u << 30)));
      if (written <= 0) break;
      data += written;
      rest -= static_cast<std::size_t>(written);
    }
  }
  _unlock_file(stderr);
}

std::optional<std::filesystem::path> known_folder(KnownFolder folder) {
  const KNOWNFOLDERID* id = nullptr;
  switch (folder) {
    case KnownFolder::RoamingAppData:
      id = &FOLDERID_RoamingAppData;
      break;
    case KnownFolder::LocalAppData:
      id = &FOLDERID_LocalAppData;
      break;
    case KnownFolder::Downloads:
      id = &FOLDERID_Downloads;
      break;
    case KnownFolder::Profile:
      id = &FOLDERID_Profile;
      break;
  }
  wchar_t* path = nullptr;
  HRESULT result = SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &path);
  std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(path, &CoTaskMemFree);
  if (FAILED(result) || !path || !*path) return std::nullopt;
  return std::filesystem::path(path);
}

}  // namespace platform
