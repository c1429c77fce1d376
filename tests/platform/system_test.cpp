/*
 * Checks error texts and user folders against the real system instead of a substitute. On Windows
 * the folders are compared with the system's known folders; elsewhere a scope guard sets
 * environment variables and the tests check what is derived from them. The environment belongs to
 * the whole process, so each guard has to put the old value back before the next test reads it.
 * The look-up of the download folder also depends on what the process has read before.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/path_text.h"
#include "platform/system.h"

namespace {

TEST(System, MessageIsTheSystemsOwnTextWithoutLineBreak) {
#ifdef _WIN32
  const int not_found = 2, denied = 5;  // ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED
#else
  const int not_found = ENOENT, denied = EACCES;
#endif
  for (int code : {not_found, denied}) {
    std::string text = platform::system_message(code);
    EXPECT_GT(text.size(), 3u) << code;
    // Windows ends its own message texts with a line break, which would tear a report line apart,
    // so the function has to cut it off.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ') << text;
  }
  // Two codes must give two texts; one general sentence for every failure would not do.
  EXPECT_NE(platform::system_message(not_found), platform::system_message(denied));
}

#ifdef _WIN32
TEST(System, KnownFoldersAreAbsoluteFoldersThatExist) {
  using platform::KnownFolder;
  auto roaming = platform::known_folder(KnownFolder::RoamingAppData);
  auto downloads = platform::known_folder(KnownFolder::Downloads);
  auto profile = platform::known_folder(KnownFolder::Profile);
  for (const auto& folder : {roaming, downloads, profile}) {
    // Ends the test on a missing folder, which makes the dereferences below valid.
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->is_absolute()) << platform::path_to_text(*folder);
    EXPECT_TRUE(std::filesystem::is_directory(*folder)) << platform::path_to_text(*folder);
  }
  // Both live in the user's profile; the roaming folder is not the local one.
  auto under_profile = [&](const std::filesystem::path& p) {
    // Works on the text of the paths alone. A folder inside the profile gives a relative path such
    // as "Downloads", one beside it begins with "..", and one on another drive gives an empty
    // path.
    auto rel = p.lexically_relative(*profile);
    return !rel.empty() && *rel.begin() != "..";
  };
  EXPECT_TRUE(under_profile(*downloads));
  EXPECT_TRUE(under_profile(*roaming));
  EXPECT_EQ(platform::path_to_text(roaming->filename()), "Roaming");
}

// Two results without a value would compare equal too; that the known folders have values is
// checked by the test above.
TEST(UserFolder, AreTheKnownFoldersOnWindows) {
  using platform::KnownFolder;
  using platform::UserFolder;
  EXPECT_EQ(platform::user_folder(UserFolder::ConfigurationBase),
            platform::known_folder(KnownFolder::RoamingAppData));
  EXPECT_EQ(platform::user_folder(UserFolder::Downloads),
            platform::known_folder(KnownFolder::Downloads));
  EXPECT_EQ(platform::user_folder(UserFolder::Home), platform::known_folder(KnownFolder::Profile));
}
#endif

#ifndef _WIN32
// One environment variable set for a scope, the old value back afterwards.
class Umgebung {
 public:
  // A null value removes the variable. The old value is copied before the change, because the
  // pointer from getenv may no longer be valid after setenv.
  Umgebung(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Umgebung() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests here pass string
  // literals.
  const char* name_;
  // Without a value the variable was not set before, which is different from being set to an empty
  // text.
  std::optional<std::string> old_;
};

TEST(UserFolder, ConfigurationBaseAndHomeFollowTheEnvironment) {
  using platform::UserFolder;
  struct Case {
    // A null pointer means that the variable is unset during the case.
    const char *xdg_config_home, *home;
    std::optional<std::string> configuration_base, home_folder;
  } cases[] = {
      {"/etc/xdg-nutzer", "/home/a", "/etc/xdg-nutzer", "/home/a"},
      {nullptr, "/home/a", "/home/a/.config", "/home/a"},
      {"", "/home/a", "/home/a/.config", "/home/a"},
      {"relativ/config", "/home/a", "/home/a/.config", "/home/a"},  // only an absolute one
      {nullptr, "", std::nullopt, std::nullopt},
      {nullptr, nullptr, std::nullopt, std::nullopt},
      {"/x", nullptr, "/x", std::nullopt},
  };
  for (const auto& c : cases) {
    // Both guards end with the loop's body, so no case sees the values of the one before.
    Umgebung xdg("XDG_CONFIG_HOME", c.xdg_config_home);
    Umgebung home("HOME", c.home);
    auto text = [](const std::optional<std::filesystem::path>& p) -> std::optional<std::string> {
      if (!p) return std::nullopt;
      return p->string();
    };
    EXPECT_EQ(text(platform::user_folder(UserFolder::ConfigurationBase)), c.configuration_base)
        << (c.xdg_config_home ? c.xdg_config_home : "(unset)");
    EXPECT_EQ(text(platform::user_folder(UserFolder::Home)), c.home_folder);
  }
}

TEST(UserFolder, DownloadsComeFromTheUserDirsFile) {
  // GLib reads the file once per process: this must be the first look-up here.
  auto wurzel = std::filesystem::temp_directory_path() / "platform_test_user_dirs";
  std::filesystem::create_directories(wurzel / "config");
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the look-up. It also truncates a file left by an aborted run.
  std::ofstream(wurzel / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Ablage\"\n";
  // The path is a temporary as well; that is enough, since setenv copies the value.
  Umgebung xdg("XDG_CONFIG_HOME", (wurzel / "config").c_str());
  Umgebung home("HOME", wurzel.c_str());
  auto downloads = platform::user_folder(platform::UserFolder::Downloads);
  ASSERT_TRUE(downloads);
  EXPECT_EQ(*downloads, wurzel / "Ablage");
  std::filesystem::remove_all(wurzel);
}
#endif

}  // namespace
