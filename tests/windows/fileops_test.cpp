// The Windows file layer against the system's own semantics. Under Wine the second tries
// through a handle (POSIX-semantics rename and delete) are not implemented, so there they
// are seen to fail cleanly with the first refusal's error; on Windows 10 they succeed.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "exportordner/fileops.h"
#include "platform/path_text.h"
#include "platform/system.h"
#include "tests/headless/headless.h"

namespace {

namespace fo = exportordner::fileops;
using fo::OsError;
using fo::Path;

// Tells the two systems apart by an export that Wine adds to its ntdll.dll and Windows lacks. The
// rename and delete tests choose their expected result by it.
bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// CREATE_ALWAYS empties an existing file, so a test can call this again on the same path. A failed
// ASSERT leaves this helper alone and the calling test runs on, so its later checks then fail as
// well.
void write(const Path& path, std::string_view content) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // WriteFile needs somewhere to put the count when it gets no OVERLAPPED structure, though the
  // count is not looked at here.
  DWORD written;
  ASSERT_TRUE(
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  // The file was opened with share mode 0. Were the handle still open, the rename, read or delete
  // that follows would meet a sharing violation.
  CloseHandle(file);
}

// An unreadable file comes back as its error text in angle brackets, so a failing EXPECT_EQ prints
// the reason in place of the content.
std::string content(const Path& path) {
  auto read = fo::read_small_file(path, 1 << 20);
  return read ? *read : "<" + read.error().os.text() + ">";
}

// Files of the folder besides those named: no temporary left behind.
std::vector<std::string> names(const Path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    found.push_back(platform::path_to_text(entry.path().filename()));
  // directory_iterator gives the entries in no fixed order. Sorting makes the list comparable with
  // a literal one.
  std::sort(found.begin(), found.end());
  return found;
}

// GoogleTest builds a new fixture object for each test, so every test has a TempDir of its own and
// can check the complete folder listing.
class Fileops : public ::testing::Test {
 protected:
  headless::TempDir dir;
  Path at(std::string_view text) const { return dir.path() / platform::path_from_text(text); }
};

TEST_F(Fileops, ErrorTextIsTheSystemsMessageWithItsCode) {
  const std::string text = OsError{ERROR_FILE_NOT_FOUND}.text();
  const std::string suffix = " (os error 2)";
  // Also guards the subtraction below, which would wrap around for a text shorter than the suffix.
  // The suffix has 13 characters, so at least 17 are required and the message before it cannot be
  // empty.
  ASSERT_GT(text.size(), suffix.size() + 3) << text;
  EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
  EXPECT_EQ(text.substr(0, text.size() - suffix.size()), platform::system_message(2));
  // No line break from FormatMessageW inside the message line.
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  // A real failure must carry the same code as the OsError built by hand above. The reader wraps
  // it one level deeper, in the member os.
  auto missing = fo::read_small_file(at("fehlt.txt"), 1 << 20);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os.code, ERROR_FILE_NOT_FOUND);
}

// The names hold a two-byte and a three-byte UTF-8 character, and the target also one outside the
// basic plane, which takes a surrogate pair in UTF-16. A conversion that loses any of them shows
// up in the listing.
TEST_F(Fileops, RenameReplacesAndKeepsUnicodeNames) {
  const Path from = at(".Bericht \u00fc\u20ac.pdf.0.laeuft");
  const Path to = at("Bericht \u00fc\u20ac \U0001F4C1.pdf");
  write(from, "neu");
  write(to, "alt");
  ASSERT_TRUE(fo::rename_replace(from, to));
  EXPECT_EQ(content(to), "neu");
  EXPECT_FALSE(fo::exists(from));
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"Bericht \u00fc\u20ac \U0001F4C1.pdf"});
  // The target exists here and the source does not, so the code has to speak of the source.
  auto missing = fo::rename_replace(at("fehlt"), to);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ERROR_FILE_NOT_FOUND);
}

TEST_F(Fileops, RenameOntoAFileHeldOpenElsewhere) {
  const Path from = at("neu.txt"), to = at("offen.txt");
  write(from, "neu");
  write(to, "alt");
  // Another program reading the old file, sharing everything but deletion.
  HANDLE held = CreateFileW(to.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto renamed = fo::rename_replace(from, to);
  // Closed before the first assertion: a failing ASSERT returns at once and would leave the handle
  // open on a file in the test's folder.
  CloseHandle(held);
  // Without delete sharing no rename can replace it, POSIX semantics or not.
  ASSERT_FALSE(renamed);
  // The refusal may come as 32 (sharing violation) or as 5 (access denied), and either is
  // accepted.
  const int code = renamed.error().code;
  EXPECT_TRUE(code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED) << code;
  // A refused rename must leave both files as they were, with neither the old content nor the new
  // one lost.
  EXPECT_EQ(content(to), "alt");
  EXPECT_EQ(content(from), "neu");
}

// Differs from the test above in the sharing mode: with FILE_SHARE_DELETE the holder allows its
// file to lose its name, which a POSIX-semantics rename can use while the handle is still open.
TEST_F(Fileops, RenameOntoAFileOpenWithDeleteSharing) {
  const Path from = at("neu.txt"), to = at("offen.txt");
  write(from, "neu");
  write(to, "alt");
  HANDLE held = CreateFileW(to.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto renamed = fo::rename_replace(from, to);
  CloseHandle(held);
  if (under_wine()) {
    // MoveFileExW refuses (5) and FileRenameInfoEx is not implemented: the first refusal.
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error().code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(content(to), "alt");
  } else {
    ASSERT_TRUE(renamed) << renamed.error().text();
    EXPECT_EQ(content(to), "neu");
  }
}

// Windows refuses it itself; Wine's rename replaced it.
TEST_F(Fileops, RenameNeverReplacesAReadOnlyFile) {
  // The source is an ordinary writable file, so the refusal can come from the target's attribute
  // alone.
  const Path from = at(".Bericht.pdf.0.laeuft"), to = at("Bericht.pdf");
  write(from, "neu");
  write(to, "alt");
  ASSERT_TRUE(SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_READONLY));
  auto renamed = fo::rename_replace(from, to);
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().code, ERROR_ACCESS_DENIED);
  EXPECT_EQ(content(to), "alt");
  EXPECT_EQ(content(from), "neu");
  // The attribute is checked too, since a rename that cleared it for an attempt and then failed
  // would leave the file unprotected.
  EXPECT_TRUE(GetFileAttributesW(to.c_str()) & FILE_ATTRIBUTE_READONLY);
  // DeleteFileW refuses read-only files, so the attribute goes before the folder is cleaned up.
  SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Covers three outcomes of remove_file: a plain file goes everywhere, a read-only one depends on
// the system, and a missing one is an error with code 2, not a silent success.
TEST_F(Fileops, RemoveAFileAndAReadOnlyOne) {
  const Path plain = at("weg.laeuft"), read_only = at("schreibgeschuetzt.laeuft");
  write(plain, "x");
  write(read_only, "x");
  ASSERT_TRUE(SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(fo::remove_file(plain));
  EXPECT_FALSE(fo::exists(plain));
  auto removed = fo::remove_file(read_only);
  if (under_wine()) {
    // DeleteFileW refuses a read-only file, and Wine has no FileDispositionInfoEx.
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().code, ERROR_ACCESS_DENIED);
    // The file is still there in this branch and would resist deletion with the attribute set.
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
  } else {
    ASSERT_TRUE(removed) << removed.error().text();
    EXPECT_FALSE(fo::exists(read_only));
  }
  auto missing = fo::remove_file(at("fehlt"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ERROR_FILE_NOT_FOUND);
}

TEST_F(Fileops, AttributeQueries) {
  write(at("datei"), "");
  ASSERT_TRUE(CreateDirectoryW(at("ordner").c_str(), nullptr));
  EXPECT_TRUE(fo::exists(at("datei")));
  EXPECT_FALSE(fo::is_directory(at("datei")));
  EXPECT_TRUE(fo::is_directory(at("ordner")));
  // A trailing separator must not change the answer for a folder.
  EXPECT_TRUE(fo::is_directory(at("ordner\\")));
  EXPECT_FALSE(fo::exists(at("fehlt")));
  // Here the parent is missing as well, which Windows reports with another code (3, path not
  // found) than a missing last name (2). Both have to mean no.
  EXPECT_FALSE(fo::is_directory(at("fehlt\\drunter")));
  EXPECT_FALSE(fo::exists(Path(L"<>|?")));
}

// GetFileAttributesW describes the link itself, not its target. The dangling link at the end tells
// the two apart: its own attributes still say directory, yet both queries must answer no.
TEST_F(Fileops, AttributeQueriesFollowLinks) {
  ASSERT_TRUE(CreateDirectoryW(at("ziel").c_str(), nullptr));
  // Creating links takes a privilege or developer mode, so a refusal skips the test and does not
  // fail it.
  if (!CreateSymbolicLinkW(
          at("verweis").c_str(), at("ziel").c_str(),
          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    GTEST_SKIP() << "no symbolic links here: " << platform::system_message(GetLastError());
  // Wine 8 reports success and leaves a link that no call can open.
  if (GetFileAttributesW(at("verweis").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "the link cannot be queried: " << platform::system_message(GetLastError());
  EXPECT_TRUE(fo::is_directory(at("verweis")));
  ASSERT_TRUE(RemoveDirectoryW(at("ziel").c_str()));
  // A dangling link names nothing.
  EXPECT_FALSE(fo::exists(at("verweis")));
  EXPECT_FALSE(fo::is_directory(at("verweis")));
  // Removes the link itself, as RemoveDirectoryW does not go through to a target.
  RemoveDirectoryW(at("verweis").c_str());
}

TEST_F(Fileops, CreateDirectoriesMakesEveryMissingLevel) {
  const Path deep = at("App Daten\\studio.feldmark.orvane\\\u00fc");
  ASSERT_TRUE(fo::create_directories(deep));
  EXPECT_TRUE(fo::is_directory(deep));
  EXPECT_TRUE(fo::create_directories(deep)) << "an existing folder is no failure";
  write(at("datei"), "");
  // A file stands where a folder is needed. Only the failure is checked, not its code.
  auto blocked = fo::create_directories(at("datei\\drunter"));
  EXPECT_FALSE(blocked);
  // An existing name is a success only if it is a folder. For a file the code is 183, already
  // exists.
  auto on_file = fo::create_directories(at("datei"));
  ASSERT_FALSE(on_file);
  EXPECT_EQ(on_file.error().code, ERROR_ALREADY_EXISTS);
}

// Goes through creating the file, replacing it and emptying it. In the last step, any of the 16
// earlier bytes that survived would show in the content.
TEST_F(Fileops, ReplaceContentsWritesWholeAndLeavesNothingBehind) {
  const Path file = at("export-ordner.txt");
  ASSERT_TRUE(fo::replace_contents(file, "D:\\Export\\Kunden"));
  EXPECT_EQ(content(file), "D:\\Export\\Kunden");
  // The escape \xBC ends before the r, which is no hexadecimal digit. A letter from a to f there
  // would be drawn into it.
  ASSERT_TRUE(fo::replace_contents(file, "C:\\Users\\J\xC3\xBCrgen"));
  EXPECT_EQ(content(file), "C:\\Users\\J\xC3\xBCrgen");
  ASSERT_TRUE(fo::replace_contents(file, ""));
  EXPECT_EQ(content(file), "");
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"export-ordner.txt"});
}

TEST_F(Fileops, ReplaceContentsHonoursReadOnlyAndKeepsHidden) {
  const Path file = at("export-ordner.txt");
  write(file, "alt");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  // The refusal must also clean up: the old content stays and the listing below holds no second
  // file.
  auto refused = fo::replace_contents(file, "neu");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ERROR_ACCESS_DENIED);
  EXPECT_EQ(content(file), "alt");
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"export-ordner.txt"});

  // SetFileAttributesW sets the whole group of attributes, so this also takes read-only away and
  // the next call can succeed.
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(fo::replace_contents(file, "neu"));
  EXPECT_EQ(content(file), "neu");
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(Fileops, ReplaceContentsOfAFileHeldOpenElsewhere) {
  const Path file = at("export-ordner.txt");
  write(file, "alt");
  // Sharing only reads shuts out both ways to new content, writing in place and renaming another
  // file over it.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto written = fo::replace_contents(file, "neu");
  CloseHandle(held);
  ASSERT_FALSE(written);
  EXPECT_EQ(content(file), "alt");
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"export-ordner.txt"});
}

// A name of 255 units in a folder: the whole path goes past MAX_PATH, which the calls take
// only in their extended form.
TEST_F(Fileops, PathsBeyondMaxPath) {
  // Two levels of 120 characters and a separator make 241 below the temporary folder. With a
  // separator and the 255-character name, that alone is 497.
  const Path deep = at(std::string(120, 'o') + "\\" + std::string(120, 'p'));
  ASSERT_TRUE(fo::create_directories(deep));
  EXPECT_TRUE(fo::is_directory(deep));
  const Path from = deep / std::wstring(200, L'f'), to = deep / std::wstring(255, L'z');
  // Makes sure the test is about long paths at all, whatever the length of the temporary folder.
  ASSERT_GT(to.native().size(), 260u);
  ASSERT_TRUE(fo::replace_contents(from, "lang"));
  write(to, "alt");
  ASSERT_TRUE(fo::rename_replace(from, to));
  EXPECT_FALSE(fo::exists(from));
  EXPECT_EQ(content(to), "lang");
  ASSERT_TRUE(fo::remove_file(to));
  EXPECT_FALSE(fo::exists(to));
}

// The Windows counterpart of a file name that is not UTF-8 on Linux: NTFS takes UTF-16
// with an unpaired surrogate, which becomes U+FFFD as text.
TEST_F(Fileops, UnpairedSurrogateInAName) {
  std::wstring name = L"Bericht";
  name += wchar_t(0xD800);
  name += L".pdf";
  const Path file = dir.path() / name;
  HANDLE created = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE)
    GTEST_SKIP() << "the file system takes no unpaired surrogate: "
                 << platform::system_message(GetLastError());
  CloseHandle(created);
  EXPECT_TRUE(fo::exists(file));
  EXPECT_EQ(platform::path_to_text(file.filename()), "Bericht\xEF\xBF\xBD.pdf");
  // Works only if the path is passed on as UTF-16. A detour through text would turn the surrogate
  // into U+FFFD and name a file that does not exist.
  ASSERT_TRUE(fo::rename_replace(file, at("Bericht.pdf")));
  EXPECT_TRUE(fo::exists(at("Bericht.pdf")));
}

}  // namespace
