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

std::string error_page_html(const ErrorPageTexts& texts, std::string_view address,
                            LoadFailure failure, std::optional<std::chrono::seconds> retry_after) {
  std::string link;
  auto parsed = url::parse(address);
  if (parsed && (parsed->scheme() == "http" || parsed->scheme() == "https"))
    link = "<p><a class=\"knopf\" id=\"erneut\" href=\"" + escaped(parsed->href()) + "\">" +
           escaped(texts.retry_button) + "</a></p>";
  std::string note;
  if (retry_after) note = escaped(filled(texts.retry_note, std::to_string(retry_after->count())));
  return substituted(
      scripts::error_page_html,
      {{"language", escaped(texts.language)},
       {"title", escaped(texts.title)},
       {"heading", escaped(texts.heading)},
       {"address_line", filled(escaped(texts.address_line),
                               "<span class=\"adresse\">" + escaped(address) + "</span>")},
       {"reason", escaped(texts.reasons[static_cast<std::size_t>(failure)])},
       {"retry_link", link},
       {"retry_note", note}});
}

std::optional<ErrorPageState::Page> ErrorPageState::failed(std::string_view address,
                                                           LoadFailure kind,
                                                           bool network_available) {
  if (kind == LoadFailure::Interrupted) return std::nullopt;
  // A failed retry of the shown page counts on; a failure elsewhere starts the count.
  if (!shown_for_ || *shown_for_ != address) failures_ = 0;
  ++failures_;
  shown_for_ = std::string(address);
  LoadFailure reason = classify_failure(kind, network_available);
  std::optional<std::chrono::seconds> after;
  // Trying again does not mend a certificate; the user may, with the button.
  if (reason != LoadFailure::Certificate) after = retry_delay(failures_);
  return Page{error_page_html(texts_, address, reason, after), after};
}

void ErrorPageState::loaded() {
  shown_for_.reset();
  failures_ = 0;
}

}  // namespace shell
