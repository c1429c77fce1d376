/*
 * Turns the outcome of each test case into a printed line and a process exit status. Each case is
 * reduced to one text line, its format name plus its JSON key, and that same text is looked up in
 * the set loaded from the known-failures list. A listed failure is counted and printed but leaves
 * the exit status at 0.
 */
#include "tests/wpt/wpt_runner.h"

#include <cstdio>
#include <fstream>

namespace wpt {
namespace {

std::string line_key(std::string_view format, const nlohmann::json& key) {
  std::string line(format);
  line.push_back(' ');
  // ASCII escapes keep the list file plain and its keys unambiguous.
  line.append(key.dump(-1, ' ', true));
  return line;
}

}  // namespace

std::set<std::string> load_known_failures(const std::string& path) {
  std::set<std::string> known;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Without a reason, find gives npos and substr keeps the whole line as the key.
    const auto reason = line.find(" -- ");
    known.insert(line.substr(0, reason));
  }
  return known;
}

void Reporter::fail(std::string_view format, const nlohmann::json& key, const std::string& what) {
  ++failed_;
  const auto line = line_key(format, key);
  const bool known = known_.contains(line);
  // This count alone decides the result of finish(); failed_ also includes the known cases.
  if (!known) ++unexpected_;
  std::printf("%s %s: %s\n", known ? "KNOWN" : "FAIL", line.c_str(), what.c_str());
}

void Reporter::pass(std::string_view format, const nlohmann::json& key) {
  ++passed_;
  const auto line = line_key(format, key);
  // Not a failure: the list is to be pruned, and the run says which line.
  if (known_.contains(line)) std::printf("PASSES %s: still in known_failures.txt\n", line.c_str());
}

int Reporter::finish() const {
  std::printf("%d passed, %d failed\n", passed_, failed_);
  return unexpected_ == 0 ? 0 : 1;
}

void differ(std::string& what, std::string_view field, std::string_view got,
            std::string_view want) {
  if (!what.empty()) what.append("; ");
  what.append(field);
  what.append(" got ");
  // Invalid UTF-8 would make a default dump throw; the replace handler writes U+FFFD instead.
  what.append(nlohmann::json(std::string(got))
                  .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
  what.append(" want ");
  what.append(nlohmann::json(std::string(want))
                  .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
}

}  // namespace wpt
