// The shell's own page for a main document that could not be loaded: when it is shown,
// what it says, and when the shell tries the address again by itself. Platform neutral;
// a backend reports the engine's failure as a LoadFailure and carries out what the state
// asks. The texts are the application's.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Why the main document did not load, as far as the engine says.
enum class LoadFailure {
  // Not a failure of the site: a newer navigation, a download taking the load over, a
  // server's own answer. The engine keeps its handling and no page of the shell appears.
  Interrupted,
  Offline,         // the system has no network
  HostNotFound,    // the server's name does not resolve
  Refused,         // something answered and refused the connection
  Unreachable,     // no route to the server
  TimedOut,        // no answer in time
  ConnectionLost,  // the connection broke off
  Certificate,     // the server's certificate is not trusted
  Other,
};

inline constexpr std::size_t LOAD_FAILURE_KINDS = 9;

// What the application lets the page say, in its language. Each "{}" in `address_line`
// and `retry_note` is filled with the address and the seconds to the next attempt.
struct ErrorPageTexts {
  std::string language;  // the page's lang attribute, "de"
  std::string title;
  std::string heading;
  std::string address_line;
  std::array<std::string, LOAD_FAILURE_KINDS> reasons;  // by LoadFailure
  std::string retry_button;
  std::string retry_note;
};

// The reason for a failure as the system sees it: without a network, a name that does
// not resolve or a server without a route is the missing network, not the server.
LoadFailure classify_failure(LoadFailure engine_kind, bool network_available);

// The pause before the attempt after `failures` failed ones: growing from 5 s, doubled
// each time, at most 60 s.
std::chrono::seconds retry_delay(unsigned failures);

// The page itself: the compiled-in template filled with the texts, each value escaped.
// The retry button is a plain link to the failed address (no script on the page); an
// address that is not http or https gets none.
std::string error_page_html(const ErrorPageTexts& texts, std::string_view address,
                            LoadFailure failure, std::optional<std::chrono::seconds> retry_after);

// One window's state. The backend shows its own page instead of the engine's, and never
// with the site's address as the document's address: the page is loaded as a document of
// its own (about:blank), which no grant of the access policy admits.
class ErrorPageState {
 public:
  explicit ErrorPageState(ErrorPageTexts texts) : texts_(std::move(texts)) {}

  struct Page {
    std::string html;
    std::optional<std::chrono::seconds> retry_after;  // when to try by itself
  };

  // The main document at `address` failed; nullopt leaves the engine its own handling.
  std::optional<Page> failed(std::string_view address, LoadFailure kind, bool network_available);
  // A document other than the shell's page was loaded: the count of failures starts anew.
  void loaded();
  // The address to load again when the user, the system or the pause asks for it: the one
  // that failed, while the shell's page is shown.
  const std::optional<std::string>& retry_address() const { return shown_for_; }
  unsigned failures() const { return failures_; }

 private:
  ErrorPageTexts texts_;
  std::optional<std::string> shown_for_;
  unsigned failures_ = 0;
};

}  // namespace shell
