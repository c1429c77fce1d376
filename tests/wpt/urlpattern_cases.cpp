// Cases of urlpatterntestdata.json, judged as the web-platform-tests harness for URL
// patterns judges them (defaults for missing expectations included).
#include <nlohmann/json.hpp>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/wpt/wpt_runner.h"
#include "url/pattern/pattern.h"

namespace wpt {

namespace {

using nlohmann::json;

// Both the pattern's properties and the match results are compared in this order, and the first
// difference ends the case.
constexpr const char* kComponents[] = {"protocol", "username", "password", "hostname",
                                       "port",     "pathname", "search",   "hash"};

// Maps a script's property name to the field, as a pointer so that callers can read or write
// through it. It is valid as long as init is. An unknown name gives nullptr.
std::optional<std::string>* member(url::UrlPatternInit& init, std::string_view name) {
  if (name == "protocol") return &init.protocol;
  if (name == "username") return &init.username;
  if (name == "password") return &init.password;
  if (name == "hostname") return &init.hostname;
  if (name == "port") return &init.port;
  if (name == "pathname") return &init.pathname;
  if (name == "search") return &init.search;
  if (name == "hash") return &init.hash;
  if (name == "baseURL") return &init.base_url;
  return nullptr;
}

url::UrlPatternInput to_input(const json& value) {
  // A string stays a string and is not split into components here; that is left to the pattern
  // code under test.
  if (value.is_string()) return value.get<std::string>();
  url::UrlPatternInit init;
  // Unknown keys are ignored, as a script's dictionary conversion does. A known key needs a
  // string, since get throws for another type.
  for (auto& [key, v] : value.items())
    if (auto* m = member(init, key)) *m = v.get<std::string>();
  return init;
}

// The arguments as a script would pass them: (input, baseURL?, options?), with the
// dictionary {} for a missing input.
struct Arguments {
  // Stays in place for an empty list, so a case without inputs is matched against {}.
  url::UrlPatternInput input = url::UrlPatternInit{};
  std::optional<std::string> base_url;
  url::UrlPatternOptions options;
  bool unconvertible = false;  // an argument the script binding itself would refuse
};

Arguments to_arguments(const json& list) {
  Arguments a;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& v = list[i];
    if (i == 0) {
      a.input = to_input(v);
    } else if (i == 2 && !v.is_object()) {
      a.unconvertible = true;
    } else if (v.is_string()) {
      a.base_url = v.get<std::string>();
    } else if (i == 1 && list.size() == 3) {
      // (input, baseURL, options): a dictionary in the base URL's place becomes its text.
      a.base_url = "[object Object]";
    } else if (v.is_object()) {
      a.options.ignore_case = v.value("ignoreCase", false);
    }
  }
  return a;
}

// The last return stands for "hash", so the name must be one of kComponents. Another name would
// get the hash without any sign of a mistake.
std::string_view component_of(const url::UrlPattern& p, std::string_view name) {
  if (name == "protocol") return p.protocol();
  if (name == "username") return p.username();
  if (name == "password") return p.password();
  if (name == "hostname") return p.hostname();
  if (name == "port") return p.port();
  if (name == "pathname") return p.pathname();
  if (name == "search") return p.search();
  return p.hash();
}

// The same choice for a match result. The reference points into r and must not outlive it.
const url::ComponentResult& component_of(const url::UrlPatternResult& r, std::string_view name) {
  if (name == "protocol") return r.protocol;
  if (name == "username") return r.username;
  if (name == "password") return r.password;
  if (name == "hostname") return r.hostname;
  if (name == "port") return r.port;
  if (name == "pathname") return r.pathname;
  if (name == "search") return r.search;
  return r.hash;
}

bool listed(const json& entry, const char* key, std::string_view component) {
  // A case without the list names no component. The check is needed because operator[] on a const
  // object must not be given a missing key.
  if (!entry.contains(key)) return false;
  for (const json& c : entry[key])
    if (c == component) return true;
  return false;
}

// The harness's default for a pattern property the case does not spell out.
std::string expected_property(const json& entry, std::string_view component) {
  // Comes first because an explicit "exactly empty" overrules whatever the pattern or its base URL
  // suggests.
  if (listed(entry, "exactly_empty_components", component)) return "";
  const json& pattern = entry["pattern"];
  const json* first = pattern.empty() ? nullptr : &pattern[0];
  // The component's own text is expected back unchanged. An empty text falls through to the rules
  // below, as an empty string counts as false in a script.
  if (first && first->is_object() && first->contains(component) &&
      !(*first)[std::string(component)].get<std::string>().empty())
    return (*first)[std::string(component)];
  static const std::map<std::string_view, std::vector<std::string>> kEarlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}}};
  if (first && first->is_object())
    for (const auto& c : kEarlier.at(component))
      if (first->contains(c)) return "*";
  // The dictionary's own baseURL comes before a second argument.
  std::optional<std::string> base;
  if (first && first->is_object() && first->contains("baseURL"))
    base = (*first)["baseURL"];
  else if (pattern.size() > 1 && pattern[1].is_string())
    base = pattern[1];
  // User name and password are not inherited from a base URL, so they end at "*".
  if (base && component != "username" && component != "password") {
    auto parsed = url::parse(*base);
    // A base that does not parse supplies nothing and the wildcard below applies.
    if (parsed) {
      // scheme() and not protocol(), as a pattern's component has no trailing colon.
      if (component == "protocol") return std::string(parsed->scheme());
      if (component == "hostname") return std::string(parsed->hostname());
      if (component == "port") return std::string(parsed->port());
      if (component == "pathname") return std::string(parsed->pathname());
      // Takes off the leading "?" or "#", so "?q=1" becomes "q=1". The test for empty is needed
      // because substr(1) throws on an empty view.
      auto strip = [](std::string_view s) { return std::string(s.empty() ? s : s.substr(1)); };
      if (component == "search") return strip(parsed->search());
      if (component == "hash") return strip(parsed->hash());
    }
  }
  return "*";
}

// The reverse of to_input, for comparing the reported inputs with the data. Members that are not
// set are left out, not written as null.
json to_json(const url::UrlPatternInput& input) {
  if (const auto* s = std::get_if<std::string>(&input)) return *s;
  const auto& init = std::get<url::UrlPatternInit>(input);
  json out = json::object();
  // member() hands out a pointer for writing and so needs an object that is not const.
  url::UrlPatternInit copy = init;
  for (const char* c : kComponents)
    if (auto* m = member(copy, c); m && *m) out[c] = **m;
  if (init.base_url) out["baseURL"] = *init.base_url;
  return out;
}

json groups_json(const url::ComponentResult& r) {
  json g = json::object();
  // A group that took no part in the match becomes null, which differs from one that matched the
  // empty string.
  for (const auto& [name, value] : r.groups) g[name] = value ? json(*value) : json(nullptr);
  return g;
}

}  // namespace

// The pattern data holds lone UTF-16 surrogates ("\\uD83D "), which a JSON reader refuses
// and a script turns into U+FFFD on the way into URLPattern; do the same before parsing.
std::string replace_lone_surrogates(std::string text) {
  auto surrogate_at = [&](std::size_t i, char lo, char hi) {
    if (i + 6 > text.size() || text[i] != '\\' || (text[i + 1] != 'u' && text[i + 1] != 'U'))
      return false;
    char a = static_cast<char>(std::tolower(text[i + 2]));
    char b = static_cast<char>(std::tolower(text[i + 3]));
    return a == 'd' && b >= lo && b <= hi;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escaped backslash is taken as a pair. Otherwise its second half, followed by uD83D, would
    // look like the start of an escape.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (surrogate_at(i, '8', 'b')) {
      if (surrogate_at(i + 6, 'c', 'f')) {
        out.append(text, i, 12);
        i += 11;
      } else {
        // The high half stands alone. Its 6 characters give way to the replacement's escape, and
        // what follows is looked at afresh.
        out += "\\uFFFD";
        i += 5;
      }
      continue;
    }
    // A low half seen here has no high half before it, since a complete pair was consumed above.
    if (surrogate_at(i, 'c', 'f')) {
      out += "\\uFFFD";
      i += 5;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool is_urlpattern_case(const json& entry) {
  // Plain strings between the cases are comments and give false.
  return entry.is_object() && entry.contains("pattern");
}

std::string urlpattern_case_name(const json& entry) {
  // Puts both argument lists into the name, so cases that share a pattern but not their inputs
  // stay distinct.
  return "Pattern: " + entry["pattern"].dump() +
         " Inputs: " + (entry.contains("inputs") ? entry["inputs"].dump() : "undefined");
}

namespace {

// Empty when the case passes; otherwise what differed.
std::string run_case(const json& entry) {
  // Checks in stages and returns at the first difference: construction, the eight properties, exec
  // and test, the reported inputs, then each component of the match.
  Arguments pattern_args = to_arguments(entry["pattern"]);
  auto pattern =
      url::UrlPattern::create(pattern_args.input, pattern_args.base_url, pattern_args.options);
  // The C++ interface has no way to pass such an argument, so the refusal a script would see is
  // put in here. Which error it is does not matter to a case that expects one.
  if (pattern_args.unconvertible) pattern = std::unexpected(url::PatternError::InvalidBaseUrl);
  const json expected_obj = entry.value("expected_obj", json());
  if (expected_obj == "error") {
    if (pattern) return "constructor: expected an error, got a pattern";
    return "";
  }
  if (!pattern)
    return "constructor: unexpected error \"" + std::string(url::describe(pattern.error())) + "\"";
  for (const char* component : kComponents) {
    // What the case states wins; the harness's default fills the gaps.
    std::string expected = expected_obj.is_object() && expected_obj.contains(component)
                               ? expected_obj[component].get<std::string>()
                               : expected_property(entry, component);
    if (component_of(*pattern, component) != expected)
      return std::string("property ") + component + ": expected \"" + expected + "\", got \"" +
             std::string(component_of(*pattern, component)) + "\"";
  }
  const json inputs = entry.value("inputs", json::array());
  Arguments match_args = to_arguments(inputs);
  // A missing expectation becomes null and means no match, the same as a null in the data.
  const json expected_match = entry.value("expected_match", json());
  auto result = pattern->exec(match_args.input, match_args.base_url);
  if (expected_match == "error") {
    if (result) return "exec: expected an error";
    return "";
  }
  if (!result) return "exec: unexpected error";
  auto tested = pattern->test(match_args.input, match_args.base_url);
  // test() has to agree with exec(): true exactly when the case expects a match object.
  if (!tested || *tested != expected_match.is_object()) return "test: wrong answer";
  if (!expected_match.is_object()) {
    if (result->has_value()) return "exec: expected no match, got one";
    return "";
  }
  if (!result->has_value()) return "exec: expected a match, got none";
  // Two steps: the outer value says that exec ran without error, the inner one that something
  // matched.
  const url::UrlPatternResult& r = **result;
  // Unless the case says otherwise, the result must report the inputs just as they were passed.
  json expected_inputs = expected_match.contains("inputs") ? expected_match["inputs"] : inputs;
  json actual_inputs = json::array();
  for (const auto& i : r.inputs) actual_inputs.push_back(to_json(i));
  // Equal sizes are needed before the loop below may use one index for both lists.
  if (expected_inputs.size() != actual_inputs.size())
    return "exec: inputs " + actual_inputs.dump() + ", expected " + expected_inputs.dump();
  for (std::size_t i = 0; i < actual_inputs.size(); ++i) {
    if (expected_inputs[i].is_string()) {
      if (actual_inputs[i] != expected_inputs[i])
        return "exec: inputs " + actual_inputs.dump() + ", expected " + expected_inputs.dump();
      continue;
    }
    // Dictionaries are compared by the eight components, with null for one that is missing on
    // either side. A baseURL takes no part.
    for (const char* c : kComponents)
      if (actual_inputs[i].value(c, json()) != expected_inputs[i].value(c, json()))
        return "exec: inputs " + actual_inputs.dump() + ", expected " + expected_inputs.dump();
  }
  for (const char* component : kComponents) {
    json expected;
    if (expected_match.contains(component)) {
      expected = expected_match[component];
    } else {
      // A component the case does not mention is expected to match the empty string through a
      // wildcard, whose text is group "0": {"input": "", "groups": {"0": ""}}. An exactly empty
      // component has no wildcard, so its groups stay {}.
      expected = {{"input", ""}, {"groups", json::object()}};
      if (!listed(entry, "exactly_empty_components", component)) expected["groups"]["0"] = "";
    }
    const url::ComponentResult& actual = component_of(r, component);
    json got = {{"input", actual.input}, {"groups", groups_json(actual)}};
    if (got != expected)
      return std::string("exec ") + component + ": got " + got.dump() + ", expected " +
             expected.dump();
  }
  return "";
}

bool is_urlpattern_data(const json& data) {
  // Decides by the first object, past any leading comment strings.
  for (const json& entry : data)
    if (entry.is_object()) return entry.contains("pattern");
  return false;
}

void run_urlpattern_data(const json& data, Reporter& reporter) {
  for (const json& entry : data) {
    if (!entry.is_object()) continue;
    // An empty text means passed, so run_case must name a difference in every failing branch.
    std::string what = run_case(entry);
    if (what.empty())
      reporter.pass();
    else
      reporter.fail("urlpattern", json::array({entry["pattern"], entry.value("inputs", json())}),
                    what);
  }
}

}  // namespace

// Defined outside the unnamed namespace so that the main program's table can point to it, while
// the functions it refers to stay private to this unit.
const Format kUrlPatternTestData{"urlpattern", is_urlpattern_data, run_urlpattern_data};

}  // namespace wpt
