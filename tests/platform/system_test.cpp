#include <gtest/gtest.h>

#include <cerrno>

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
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ') << text;
  }
  EXPECT_NE(platform::system_message(not_found), platform::system_message(denied));
}

#ifdef _WIN32
TEST(System, KnownFoldersAreAbsoluteFoldersThatExist) {
  using platform::KnownFolder;
  auto roaming = platform::known_folder(KnownFolder::RoamingAppData);
  auto downloads = platform::known_folder(KnownFolder::Downloads);
  auto profile = platform::known_folder(KnownFolder::Profile);
  for (const auto& folder : {roaming, downloads, profile}) {
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->is_absolute()) << platform::path_to_text(*folder);
    EXPECT_TRUE(std::filesystem::is_directory(*folder)) << platform::path_to_text(*folder);
  }
  // Both live in the user's profile; the roaming folder is not the local one.
  auto under_profile = [&](const std::filesystem::path& p) {
    auto rel = p.lexically_relative(*profile);
    return !rel.empty() && *rel.begin() != "..";
  };
  EXPECT_TRUE(under_profile(*downloads));
  EXPECT_TRUE(under_profile(*roaming));
  EXPECT_EQ(platform::path_to_text(roaming->filename()), "Roaming");
}
#endif

}  // namespace
