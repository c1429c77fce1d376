// What the operating system itself says and holds: its error texts, the user's known
// folders, the process's arguments, its standard error stream and the way to the person
// who started it.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system's own text for an error code (errno on Linux, a Win32 error code on
// Windows), in the system's language, without a trailing line break.
std::string system_message(int code);

// The process's arguments as UTF-8 text, program name first. Windows: the command line
// (GetCommandLineW) split by the C runtime's rules, unpaired surrogates as U+FFFD; argv,
// which the runtime made through the ANSI code page, is not used. Linux: argv as it is.
std::vector<std::string> process_arguments(int argc, char** argv);

// Makes the standard error stream carry our UTF-8 lines byte for byte when the starter gave
// the process one. A desktop program on Windows usually has none; writes then go nowhere,
// without any other effect.
void prepare_standard_error();

// Writes one message line to the standard error stream whole and at once: nothing of it
// waits in the C runtime's buffer (Windows' buffers the stream when it is a file or a pipe,
// so that lines would appear only at exit, and never when the process is killed).
void write_standard_error(std::string_view line);

// A text for whoever started the program, such as its usage text, written as a whole.
// Linux: standard output. Windows, where a desktop program has no console of its own: the
// standard output handle when the starter gave one (a file or a pipe: the same bytes as
// on Linux), else the console of the starter (AttachConsole(ATTACH_PARENT_PROCESS)), else
// a message box with this title, which waits for the user. A write to the standard output
// that fails (a full disk, a closed pipe, on Linux also a closed descriptor) gives the
// system's error code; a closed pipe raises no SIGPIPE.
std::expected<void, int> tell_starter(std::string_view text, std::string_view title);

#ifdef _WIN32
enum class KnownFolder { RoamingAppData, LocalAppData, Downloads, Profile };
// SHGetKnownFolderPath; nothing when the system cannot say.
std::optional<std::filesystem::path> known_folder(KnownFolder folder);
#endif

// The user's own folders (user_folder_posix.cpp, user_folder_win32.cpp). Linux: the
// configuration base is $XDG_CONFIG_HOME when it is absolute, else ~/.config; Downloads is
// the XDG user directory (nothing when the user has none set); home is $HOME. Windows: the
// known folders RoamingAppData, Downloads and Profile. Nothing when the system cannot say.
enum class UserFolder { ConfigurationBase, Downloads, Home };
std::optional<std::filesystem::path> user_folder(UserFolder folder);

}  // namespace platform
