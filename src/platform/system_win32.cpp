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

namespace {

bool write_all(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0)
      return false;
    text.remove_prefix(written);
  }
  return true;
}

// A console takes UTF-16 whatever its code page, so the umlauts come out as they are.
bool write_console(HANDLE console, std::string_view text) {
  const std::wstring wide = utf8_to_utf16(text);
  DWORD written = 0;
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace

std::expected<void, int> tell_starter(std::string_view text, std::string_view title) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
      if (write_console(out, text)) return {};
    } else {
      // The output the starter gave is where the text belongs: a failure there is said,
      // not hidden in a console or a box the starter did not ask for. A handle that is no
      // handle is no output given (Wine hands one over for a closed descriptor).
      if (write_all(out, text)) return {};
      const DWORD code = GetLastError();
      if (code != ERROR_INVALID_HANDLE)
        return std::unexpected(static_cast<int>(code != 0 ? code : ERROR_WRITE_FAULT));
    }
  }
  // Started from a console without redirection: the console's handles are not handed to a
  // desktop program, but it may write into the console it was started from. The prompt
  // has come back by then (the console does not wait for a desktop program), so the text
  // starts on a line of its own.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const bool written = console != INVALID_HANDLE_VALUE && write_console(console, "\n") &&
                         write_console(console, text);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (written) return {};
  }
  std::string_view body = text;
  while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  MessageBoxW(nullptr, utf8_to_utf16(body).c_str(), utf8_to_utf16(title).c_str(),
              MB_OK | MB_ICONINFORMATION);
  return {};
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
