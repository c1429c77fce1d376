#include "shell/error_page.h"

#include <algorithm>

#include "shell_embedded.h"
#include "url/url.h"

namespace shell {

namespace {

// Text for HTML content and quoted attribute values.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The first "{}" of a text filled with a value.
std::string filled(std::string_view text, std::string_view value) {
  std::string out(text);
  if (auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// Every "{{name}}" of the template replaced by its value; values are not looked at again.
std::string substituted(std::string_view page,
                        std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string out;
  std::size_t at = 0;
  while (at < page.size()) {
    std::size_t open = page.find("{{", at);
    if (open == std::string_view::npos) break;
    std::size_t close = page.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out.append(page.substr(at, open - at));
    std::string_view name = page.substr(open + 2, close - open - 2);
    auto found = std::find_if(values.begin(), values.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (found != values.end()) out += found->second;
    at = close + 2;
  }
  out.append(page.substr(std::min(at, page.size())));
  return out;
}

}  // namespace

LoadFailure classify_failure(LoadFailure engine_kind, bool network_available) {
  if (network_available) return engine_kind;
  switch (engine_kind) {
    case LoadFailure::HostNotFound:
    case LoadFailure::Unreachable:
    case LoadFailure::TimedOut:
      return LoadFailure::Offline;
    default:
      // A refusal comes from something that answered (the local host does without a
      // network), and the rest say nothing of the network.
      return engine_kind;
  }
}

std::chrono::seconds retry_delay(unsigned failures) {
  constexpr long kFirst = 5, kMost = 60;
  long delay = kFirst;
  for (unsigned i = 1; i < failures && delay < kMost; ++i) delay *= 2;
  return std::chrono::seconds(std::min(delay, kMost));
}

namespace {

// Where the page comes from decides what it is called and whether it is tried by itself.
bool same_origin(std::string_view a, std::string_view b) {
  auto first = url::parse(a), second = url::parse(b);
  // An opaque origin ("null") is the same as no other.
  return first && second && first->origin() != "null" && first->origin() == second->origin();
}

// A plain link to a web address, or nothing for any other.
std::string link(std::string_view address, std::string_view css_class, std::string_view id,
                 std::string_view text) {
  auto parsed = url::parse(address);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return "";
  return "<a class=\"" + std::string(css_class) + "\" id=\"" + std::string(id) + "\" href=\"" +
         escaped(parsed->href()) + "\">" + escaped(text) + "</a>";
}

struct Wording {
  std::string title, heading, line, reason, note;
};

std::string page(const ErrorPageTexts& texts, std::string_view address, std::string_view home,
                 const Wording& words) {
  std::string retry = link(address, "knopf", "erneut", texts.retry_button);
  if (!retry.empty()) retry = "<p>" + retry;
  if (!same_origin(address, home)) {
    std::string back = link(home, "knopf zurueck", "start", texts.home_link);
    if (!back.empty()) retry += (retry.empty() ? "<p>" : " ") + back;
  }
  if (!retry.empty()) retry += "</p>";
  return substituted(
      scripts::error_page_html,
      {{"language", escaped(texts.language)},
       {"title", escaped(words.title)},
       {"heading", escaped(words.heading)},
       {"address_line",
        filled(escaped(words.line), "<span class=\"adresse\">" + escaped(address) + "</span>")},
       {"reason", escaped(words.reason)},
       {"retry_link", retry},
       {"retry_note", escaped(words.note)}});
}

}  // namespace

std::string error_page_html(const ErrorPageTexts& texts, std::string_view address,
                            std::string_view home, LoadFailure failure,
                            std::optional<std::chrono::seconds> retry_after) {
  const std::string& name = same_origin(address, home) ? texts.own_name : texts.foreign_name;
  Wording words{filled(texts.title, name), filled(texts.heading, name), texts.address_line,
                texts.reasons[static_cast<std::size_t>(failure)], ""};
  if (retry_after) words.note = filled(texts.retry_note, std::to_string(retry_after->count()));
  return page(texts, address, home, words);
}

bool ErrorPageState::own(std::string_view address) const {
  return same_origin(address, start_address_);
}

void ErrorPageState::show(std::string_view address) {
  // A failed retry of the shown page counts on; a failure elsewhere starts the count.
  if (!shown_for_ || *shown_for_ != address) failures_ = 0;
  ++failures_;
  shown_for_ = std::string(address);
  by_itself_ = own(address);
}

std::optional<ErrorPageState::Page> ErrorPageState::failed(std::string_view address,
                                                           LoadFailure kind,
                                                           bool network_available) {
  if (kind == LoadFailure::Interrupted) return std::nullopt;
  show(address);
  LoadFailure reason = classify_failure(kind, network_available);
  std::optional<std::chrono::seconds> after;
  // Trying again does not mend a certificate; the user may, with the button.
  if (by_itself_ && reason != LoadFailure::Certificate) after = retry_delay(failures_);
  return Page{error_page_html(texts_, address, start_address_, reason, after), after};
}

ErrorPageState::Page ErrorPageState::process_ended(std::string_view address, ProcessEnd reason,
                                                   std::chrono::steady_clock::time_point now) {
  show(address);
  unresponsive_ = 0;
  // A page that takes its process down again at once would do so for ever.
  bool again = last_end_ && now - *last_end_ < PROCESS_END_WINDOW;
  last_end_ = now;
  if (again) by_itself_ = false;
  const std::string& name = own(address) ? texts_.own_name : texts_.foreign_name;
  Wording words{filled(texts_.ended_title, name), filled(texts_.ended_title, name),
                texts_.ended_line, texts_.ended_reasons[static_cast<std::size_t>(reason)], ""};
  std::optional<std::chrono::seconds> after;
  if (by_itself_) {
    after = PROCESS_END_PAUSE;
    words.note = filled(texts_.ended_note, std::to_string(after->count()));
  } else if (again) {
    words.note = texts_.ended_again_note;
  }
  return Page{page(texts_, address, start_address_, words), after};
}

bool EngineEnds::ended(std::chrono::steady_clock::time_point now) {
  bool again = last_ && now - *last_ < PROCESS_END_WINDOW;
  last_ = now;
  return !again;
}

bool ErrorPageState::unresponsive(std::chrono::steady_clock::time_point now) {
  if (unresponsive_ > 0 && now - last_unresponsive_ > UNRESPONSIVE_GAP) unresponsive_ = 0;
  last_unresponsive_ = now;
  return ++unresponsive_ >= UNRESPONSIVE_REPORTS;
}

void ErrorPageState::loaded() {
  shown_for_.reset();
  by_itself_ = false;
  failures_ = 0;
  unresponsive_ = 0;
}

}  // namespace shell
