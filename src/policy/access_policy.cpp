#include "policy/access_policy.h"

#include "shell/protocol.h"

namespace policy {

// --- Labels -----------------------------------------------------------------------------

std::string_view describe(GlobError error) {
  switch (error) {
    case GlobError::TrailingEscape:
      return "ends with \\";
  }
  return "";
}

std::expected<GlobPattern, GlobError> GlobPattern::compile(std::string_view text) {
  GlobPattern pattern;
  pattern.text_ = text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      if (i + 1 == text.size()) return std::unexpected(GlobError::TrailingEscape);
      pattern.literal_ = false;
      ++i;
    } else if (text[i] == '*' || text[i] == '?') {
      pattern.literal_ = false;
    }
  }
  return pattern;
}

bool GlobPattern::matches(std::string_view label) const {
  if (literal_) return label == text_;
  // Backtracking to the last "*" only: a glob needs no more.
  std::string_view p = text_;
  std::size_t pi = 0, li = 0;
  std::size_t star_p = std::string_view::npos, star_l = 0;
  while (li < label.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star_p = ++pi;
      star_l = li;
      continue;
    }
    if (pi < p.size() &&
        (p[pi] == '?' || (p[pi] == '\\' ? p[pi + 1] == label[li] : p[pi] == label[li]))) {
      pi += p[pi] == '\\' ? 2 : 1;
      ++li;
      continue;
    }
    if (star_p == std::string_view::npos) return false;
    pi = star_p;
    li = ++star_l;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// --- Decisions --------------------------------------------------------------------------

AccessPolicy::AccessPolicy(url::Url frontend_address, std::vector<PermissionCatalogue> catalogues,
                           std::vector<CommandGrants> grants, std::vector<CommandGrants> denies,
                           std::vector<PermissionGrants> permissions)
    : frontend_address_(std::move(frontend_address)),
      catalogues_(std::move(catalogues)),
      grants_(std::move(grants)),
      denies_(std::move(denies)),
      permissions_(std::move(permissions)) {}

// Own content: under the frontend address, that is the same scheme, host and port.
// NOTE: The shell serves nothing and registers no content scheme of its own, so no
// other address counts as own content.
bool AccessPolicy::is_own_content(const url::Url& page) const {
  return page.scheme() == frontend_address_.scheme() && page.has_host() &&
         page.hostname() == frontend_address_.hostname() &&
         page.port_number() == frontend_address_.port_number();
}

namespace {

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) {
  for (const GlobPattern& p : patterns)
    if (p.matches(label)) return true;
  return false;
}

}  // namespace

// The calling page; whether it is own content is worked out only once an entry's labels
// match: most refusals need nothing of the page.
struct AccessPolicy::Page {
  const std::optional<url::Url>& url;
  bool own_known = false;
  bool own = false;

  bool is_own(const AccessPolicy& policy) {
    if (!own_known) own = policy.is_own_content(*url);
    own_known = true;
    return own;
  }
};

// A caller without an address matches no entry.
bool AccessPolicy::entry_matches(const GrantEntry& entry, std::string_view window,
                                 std::string_view webview, Page& page) const {
  if (!any_matches(entry.windows, window) && !any_matches(entry.webviews, webview)) return false;
  if (!page.url) return false;
  // NOTE: A remote entry looks only at the address, so a page of the beta site is
  // admitted both as own content and by its remote entry, as the tables intend.
  return entry.own_content ? page.is_own(*this) : entry.remote->test(*page.url);
}

template <class Visit>
bool AccessPolicy::for_matching(const std::vector<CommandGrants>& table, std::string_view command,
                                std::string_view window, std::string_view webview, Page& page,
                                Visit visit) const {
  bool matched = false;
  for (const CommandGrants& grants : table) {
    if (grants.command != command) continue;
    for (const GrantEntry& entry : grants.entries) {
      if (!entry_matches(entry, window, webview, page)) continue;
      matched = true;
      if (!visit(entry)) return true;
    }
  }
  return matched;
}

AccessPolicy::Decision AccessPolicy::decide(std::string_view command, std::string_view window,
                                            std::string_view webview,
                                            const std::optional<url::Url>& page_url) const {
  Page page{page_url};
  if (for_matching(denies_, command, window, webview, page,
                   [](const GrantEntry&) { return false; }))
    return std::unexpected(Refusal::Denied);
  std::vector<const GrantEntry*> matching;
  for_matching(grants_, command, window, webview, page, [&](const GrantEntry& entry) {
    matching.push_back(&entry);
    return true;
  });
  if (matching.empty()) return std::unexpected(Refusal::NotGranted);
  return matching;
}

std::optional<std::string> AccessPolicy::refuse(std::string_view command, std::string_view window,
                                                std::string_view webview,
                                                const std::optional<url::Url>& page_url) const {
  // The same decision as decide(), stopping at the first matching grant.
  Page page{page_url};
  auto stop = [](const GrantEntry&) { return false; };
  if (for_matching(denies_, command, window, webview, page, stop) ||
      !for_matching(grants_, command, window, webview, page, stop))
    return shell::protocol::refusal_text(command);
  return std::nullopt;
}

bool AccessPolicy::permits(shell::PermissionKind kind, std::string_view window,
                           std::string_view webview, const url::Url& page_url) const {
  const std::optional<url::Url> address = page_url;
  Page page{address};
  for (const PermissionGrants& grants : permissions_) {
    if (grants.kind != kind) continue;
    for (const GrantEntry& entry : grants.entries)
      if (entry_matches(entry, window, webview, page)) return true;
  }
  return false;
}

// --- Patterns ---------------------------------------------------------------------------

std::expected<url::UrlPattern, url::PatternError> remote_pattern(std::string_view text) {
  auto init = url::parse_constructor_string(text);
  if (!init) return std::unexpected(init.error());
  if (!init->protocol) return std::unexpected(url::PatternError::RelativeWithoutBase);
  // NOTE: A whole std::string, not a literal: GCC 12 at -O3 misreads the literal's
  // assignment into an optional string as an overlapping copy (-Wrestrict).
  const std::string any = "*";
  if (!init->search || init->search->empty()) init->search = any;
  if (!init->hash || init->hash->empty()) init->hash = any;
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = any;
  return url::UrlPattern::create(*init);
}

}  // namespace policy
