// urltestdata.json, toascii.json and percent-encoding.json.
#include <string>

#include "tests/wpt/wpt_runner.h"
#include "url/url.h"

namespace wpt {
namespace {

using nlohmann::json;

// Anything but a string counts as empty, so a null in the data is compared as "" and does not
// throw.
std::string text(const json& value) {
  return value.is_string() ? value.get<std::string>() : "";
}

// ---- urltestdata.json: {input, base, href, ..., } or {input, base, failure: true}

bool is_url_test_data(const json& data) {
  // The first object decides for the whole file; the strings before it are comments. An array
  // without objects is not recognised.
  for (const auto& c : data) {
    if (c.is_object()) return c.contains("input") && (c.contains("href") || c.contains("failure"));
  }
  return false;
}

void run_url_test_data(const json& data, Reporter& reporter) {
  for (const auto& c : data) {
    if (!c.is_object()) continue;  // comments
    const auto input = c.at("input").get<std::string>();
    const json base_json = c.contains("base") ? c.at("base") : json(nullptr);
    // The key identifies a case by input and base, with null for a missing base, because the same
    // input may occur with several bases.
    const json key = json::array({input, base_json});
    // Both start as errors because std::expected would otherwise build a Url by default. The
    // result keeps this error if the base fails.
    std::expected<url::Url, url::ParseError> base =
        std::unexpected(url::ParseError::RelativeUrlWithoutBase);
    std::expected<url::Url, url::ParseError> result =
        std::unexpected(url::ParseError::RelativeUrlWithoutBase);
    bool base_failed = false;
    if (base_json.is_string()) {
      base = url::parse(base_json.get<std::string>());
      base_failed = !base;
    }
    // Without a usable base the input is not parsed at all. The pointer leads into the local base,
    // which outlives the call.
    if (!base_failed) result = url::parse(input, base_json.is_string() ? &*base : nullptr);

    std::string what;
    // A base that does not parse also satisfies an expected failure, since the result then still
    // holds its initial error.
    if (c.value("failure", false)) {
      if (result) what = "parsed as " + std::string(result->href()) + ", want failure";
    } else if (!result) {
      what = base_failed ? "base failed to parse"
                         : "failed (" + std::string(url::describe(result.error())) + ")";
    } else {
      const auto& u = *result;
      const std::pair<const char*, std::string_view> fields[] = {
          {"href", u.href()},         {"protocol", u.protocol()}, {"username", u.username()},
          {"password", u.password()}, {"host", u.host()},         {"hostname", u.hostname()},
          {"port", u.port()},         {"pathname", u.pathname()}, {"search", u.search()},
          {"hash", u.hash()},
      };
      for (const auto& [name, got] : fields) {
        // Only the fields a case spells out are compared.
        if (c.contains(name) && got != text(c.at(name))) differ(what, name, got, text(c.at(name)));
      }
      if (c.contains("origin") && u.origin() != text(c.at("origin"))) {
        differ(what, "origin", u.origin(), text(c.at("origin")));
      }
      // A parsed URL parses to itself: the serializer's output is a fixed point.
      if (what.empty()) {
        // Runs only if the fields were right, so one fault is not reported twice. No base is
        // passed, as an href is absolute.
        const auto again = url::parse(u.href());
        if (!again || again->href() != u.href()) {
          differ(what, "reparsed href", again ? again->href() : "failure", u.href());
        }
      }
    }
    if (what.empty()) {
      reporter.pass("urltestdata", key);
    } else {
      reporter.fail("urltestdata", key, what);
    }
  }
}

// ---- toascii.json: {input, output} where output is the host or null (failure)

bool is_to_ascii(const json& data) {
  for (const auto& c : data) {
    if (c.is_object()) {
      // The type of output separates this format from percent-encoding.json, whose output is an
      // object.
      return c.contains("input") && c.contains("output") &&
             (c.at("output").is_string() || c.at("output").is_null());
    }
  }
  return false;
}

void run_to_ascii(const json& data, Reporter& reporter) {
  for (const auto& c : data) {
    if (!c.is_object()) continue;
    const auto input = c.at("input").get<std::string>();
    const auto& output = c.at("output");
    std::string what;
    // As a URL's host.
    const auto parsed = url::parse("https://" + input + "/x");
    if (output.is_null()) {
      if (parsed) what = "URL parsed with host " + std::string(parsed->host()) + ", want failure";
    } else if (!parsed) {
      what = "URL failed (" + std::string(url::describe(parsed.error())) + ")";
    } else {
      if (parsed->host() != text(output)) differ(what, "host", parsed->host(), text(output));
      // Catches an input that ends the host early: "a/b" would give the host "a" and the path
      // "/b/x".
      if (parsed->pathname() != "/x") differ(what, "pathname", parsed->pathname(), "/x");
    }
    // Through the host and hostname setters: a failure leaves the host as it was.
    for (const auto state : {url::State::Host, url::State::Hostname}) {
      // A fresh record for each setter, so the second does not start from the host the first one
      // wrote.
      auto record = url::parse("https://x/x")->record();
      (void)url::basic_url_parse(input, nullptr, record, state);
      const std::string want = output.is_null() ? "x" : text(output);
      // A missing host gets a text of its own, to keep it apart from an empty one.
      const std::string got = record.host.value_or("(null)");
      if (got != want)
        differ(what, state == url::State::Host ? "host setter" : "hostname setter", got, want);
    }
    if (what.empty()) {
      reporter.pass("toascii", json::array({input}));
    } else {
      reporter.fail("toascii", json::array({input}), what);
    }
  }
}

// ---- percent-encoding.json: {input, output: {encoding: expected}}; only UTF-8 applies.

bool is_percent_encoding(const json& data) {
  for (const auto& c : data) {
    // As in the other formats, the first object settles the question.
    if (c.is_object())
      return c.contains("input") && c.contains("output") && c.at("output").is_object();
  }
  return false;
}

void run_percent_encoding(const json& data, Reporter& reporter) {
  for (const auto& c : data) {
    // Cases without a UTF-8 expectation are passed over and count neither as passed nor as failed.
    if (!c.is_object() || !c.at("output").contains("utf-8")) continue;
    const auto input = c.at("input").get<std::string>();
    // search() includes the question mark, the expected value in the data does not.
    const std::string want = "?" + c.at("output").at("utf-8").get_ref<const std::string&>();
    // The closing "#" ends the query. Without it a space at the end of the input would be the end
    // of the URL, where the parser strips it before encoding.
    const auto parsed = url::parse("https://doesnotmatter.invalid/?" + input + "#");
    std::string what;
    if (!parsed) {
      what = "failed";
    } else if (parsed->search() != want) {
      differ(what, "search", parsed->search(), want);
    }
    if (what.empty()) {
      reporter.pass("percent-encoding", json::array({input}));
    } else {
      reporter.fail("percent-encoding", json::array({input}), what);
    }
  }
}

}  // namespace

// Each entry joins a name, a recogniser and a runner. The main program picks the runner by asking
// the recognisers.
const Format kUrlTestData{"urltestdata", is_url_test_data, run_url_test_data};
const Format kToAscii{"toascii", is_to_ascii, run_to_ascii};
const Format kPercentEncoding{"percent-encoding", is_percent_encoding, run_percent_encoding};

}  // namespace wpt
