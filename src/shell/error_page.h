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
  // Any other failure of the load, one the engine gives no reason for that fits above (a
  // blocked port, a status without a name): the window must not stay blank.
  Other,
};

inline constexpr std::size_t LOAD_FAILURE_KINDS = 9;

// Why the page's process ended, as far as the engine says. Its page is gone with it; the
// window shows the shell's page until the address is loaded again.
enum class ProcessEnd {
  Crashed,       // it crashed
  OutOfMemory,   // it ran out of memory, or the engine ended it for using too much
  Unresponsive,  // it stopped answering, and the engine kept reporting it
  Ended,         // it was ended from outside (killed, or for another reason)
};

inline constexpr std::size_t PROCESS_END_KINDS = 4;

// What the application lets the page say, in its language. The page names what it could
// not show: the start address's site by `own_name`, any other site by `foreign_name`;
// each "{}" of the titles and headings is filled with that name. Each "{}" of
// `address_line` and `ended_line` is filled with the address, each of the notes with the
// seconds to the next attempt.
struct ErrorPageTexts {
  std::string language;  // the page's lang attribute, "de"
  std::string own_name;
  std::string foreign_name;
  std::string title;
  std::string heading;
  std::string address_line;
  std::array<std::string, LOAD_FAILURE_KINDS> reasons;  // by LoadFailure
  std::string retry_button;
  std::string retry_note;
  // The page for a page whose process ended: its title (also its heading), its line,
  // its reason, the note while it comes back by itself and the one when it waits for
  // the user, since it ended again soon after.
  std::string ended_title;
  std::string ended_line;
  std::array<std::string, PROCESS_END_KINDS> ended_reasons;  // by ProcessEnd
  std::string ended_note;
  std::string ended_again_note;
  // The link back to the start address, on the page for any other site.
  std::string home_link;
};

// The reason for a failure as the system sees it: without a network, a name that does
// not resolve or a server without a route is the missing network, not the server.
LoadFailure classify_failure(LoadFailure engine_kind, bool network_available);

// The pause before the attempt after `failures` failed ones: growing from 5 s, doubled
// each time, at most 60 s.
std::chrono::seconds retry_delay(unsigned failures);

// A page's process that ends again within this time after the last end is not reloaded
// by itself: the user decides, with the button.
inline constexpr std::chrono::seconds PROCESS_END_WINDOW{60};
// The pause before a page whose process ended is loaded again by itself.
inline constexpr std::chrono::seconds PROCESS_END_PAUSE{2};

// The engine's own process (the one that takes every view with it) ended: it is started
// again in the same window, but not when it ended within PROCESS_END_WINDOW of the last
// end. An engine that cannot stay up would otherwise be started for ever, and without a
// view there is no page on which the user could decide.
class EngineEnds {
 public:
  // `now` on the backend's clock; true when the engine is to be started again.
  bool ended(std::chrono::steady_clock::time_point now);

 private:
  std::optional<std::chrono::steady_clock::time_point> last_;
};

// How often in a row an engine that reports an unresponsive page again and again (every
// few seconds while it hangs) reports it before the shell gives the page up. The engine
// says nothing when the page answers again: reports further apart than the gap are no
// longer one hang.
inline constexpr unsigned UNRESPONSIVE_REPORTS = 3;
inline constexpr std::chrono::seconds UNRESPONSIVE_GAP{30};

// The page itself: the compiled-in template filled with the texts, each value escaped.
// The retry button is a plain link to the failed address (no script on the page); an
// address that is not http or https gets none. `home` is the start address, linked for
// the way back when the failed address is not of its origin.
std::string error_page_html(const ErrorPageTexts& texts, std::string_view address,
                            std::string_view home, LoadFailure failure,
                            std::optional<std::chrono::seconds> retry_after);

// One window's state. The backend shows its own page instead of the engine's, and never
// with the site's address as the document's address: the page is loaded as a document of
// its own (about:blank), which no grant of the access policy admits. Only a page for the
// start address's origin is tried again by itself (after the pause, when the network comes
// back): a foreign site, which a link took the window to, is left to the user, who has
// the link back to the start address.
class ErrorPageState {
 public:
  ErrorPageState(ErrorPageTexts texts, std::string start_address)
      : texts_(std::move(texts)), start_address_(std::move(start_address)) {}

  struct Page {
    std::string html;
    std::optional<std::chrono::seconds> retry_after;  // when to try by itself
  };

  // The main document at `address` failed; nullopt leaves the engine its own handling.
  std::optional<Page> failed(std::string_view address, LoadFailure kind, bool network_available);
  // The page's process ended while it showed `address` (`now` on the backend's clock):
  // the page comes back by itself once, after a short pause; ended again within
  // PROCESS_END_WINDOW, it waits for the user.
  Page process_ended(std::string_view address, ProcessEnd reason,
                     std::chrono::steady_clock::time_point now);
  // The engine reports the page unresponsive (`now` on the backend's clock); true when it
  // has done so often enough in a row that the page is to be given up (process_ended with
  // ProcessEnd::Unresponsive).
  bool unresponsive(std::chrono::steady_clock::time_point now);
  // A document other than the shell's page was loaded: the count of failures starts anew.
  void loaded();
  // The address to load again when the user, the system or the pause asks for it: the one
  // that failed, while the shell's page is shown.
  const std::optional<std::string>& retry_address() const { return shown_for_; }
  // Whether the shown page is tried again by itself when the network comes back.
  bool retries_by_itself() const { return shown_for_ && by_itself_; }
  unsigned failures() const { return failures_; }

 private:
  bool own(std::string_view address) const;
  void show(std::string_view address);

  ErrorPageTexts texts_;
  std::string start_address_;
  std::optional<std::string> shown_for_;
  bool by_itself_ = false;
  unsigned failures_ = 0;
  unsigned unresponsive_ = 0;
  std::chrono::steady_clock::time_point last_unresponsive_{};
  std::optional<std::chrono::steady_clock::time_point> last_end_;
};

}  // namespace shell
