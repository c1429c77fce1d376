// Shared pieces of url_wpt: the result reporter with the known-failures list, and the
// description of one data format.
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

namespace wpt {

// Reads known_failures.txt: one case per line, "<format> <case key as JSON> -- <reason>".
// Blank lines and lines starting with "#" are comments.
std::set<std::string> load_known_failures(const std::string& path);

class Reporter {
 public:
  explicit Reporter(std::set<std::string> known) : known_(std::move(known)) {}
  void pass() { ++passed_; }
  // As pass(), and notes a case that the known-failures list still names.
  void pass(std::string_view format, const nlohmann::json& key);
  // key identifies the case (e.g. ["input", "base"]); what says what differed.
  void fail(std::string_view format, const nlohmann::json& key, const std::string& what);
  // Prints "N passed, N failed"; returns the exit status.
  int finish() const;

 private:
  std::set<std::string> known_;
  int passed_ = 0, failed_ = 0, unexpected_ = 0;
};

// Appends one difference to what: "<field> got "<a>" want "<b>"".
void differ(std::string& what, std::string_view field, std::string_view got, std::string_view want);

struct Format {
  std::string_view name;
  // Whether the data file (a JSON array) has this format.
  bool (*recognise)(const nlohmann::json& data);
  void (*run)(const nlohmann::json& data, Reporter& reporter);
};

// The formats of url_cases.cpp.
extern const Format kUrlTestData;
extern const Format kToAscii;
extern const Format kPercentEncoding;
// urlpattern_cases.cpp
extern const Format kUrlPatternTestData;
std::string replace_lone_surrogates(std::string text);

}  // namespace wpt
