// Paths as text for people and for the page: labels, the remembered-folder file, the
// page's answer and message lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace exportordner {

// UTF-8 text of the bytes; every maximal invalid subsequence becomes U+FFFD, as in
// https://encoding.spec.whatwg.org/#utf-8-decode.
std::string utf8_lossy(std::string_view bytes);
bool valid_utf8(std::string_view bytes);

// Native path as UTF-8 text. On Linux a path is bytes; those that are not UTF-8 become
// U+FFFD.
std::string path_to_text(const std::filesystem::path& path);
// The path that UTF-8 text names.
std::filesystem::path path_from_text(std::string_view text);

// Removes characters with the Unicode property White_Space from both ends of valid UTF-8.
std::string_view trim_white_space(std::string_view text);

// The last named component of a folder path ("/a/b/" gives "b"); none for a root, or a
// path that ends in "." or "..".
std::optional<std::filesystem::path> last_component(const std::filesystem::path& path);

}  // namespace exportordner
