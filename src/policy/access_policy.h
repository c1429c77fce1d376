// A command access policy: which page, in which window and web view, may call which
// command. Permission catalogues, grant and deny tables of entries (own content or a URL
// pattern, window and web view label globs), and the decision for one call. Built once
// from tables that the product supplies; immutable afterwards, so any thread may ask.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"
#include "url/pattern/pattern.h"
#include "url/url.h"

namespace policy {

// A named rule of a permission catalogue.
struct Permission {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
};

// The permissions one facility (or the product itself) brings.
struct PermissionCatalogue {
  std::string facility;
  std::vector<Permission> permissions;
  std::vector<std::string> default_set;
};

enum class GlobError {
  TrailingEscape,  // "\" as the last character: nothing to take literally
};
std::string_view describe(GlobError error);

// A label pattern for windows and web views: "*" any run of characters, "?" one
// character, "\" takes the next character literally.
class GlobPattern {
 public:
  static std::expected<GlobPattern, GlobError> compile(std::string_view text);
  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool literal_ = true;  // no wildcard: compared as it is
};

// One way in which a command may be admitted.
struct GrantEntry {
  bool own_content = false;               // otherwise the remote pattern decides
  std::optional<url::UrlPattern> remote;  // set exactly when !own_content
  std::string remote_text;                // the pattern as written, for people
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webviews;
};

struct CommandGrants {
  std::string command;
  std::vector<GrantEntry> entries;
};

// Where a page may have a permission of one kind; a kind without entries is denied.
struct PermissionGrants {
  shell::PermissionKind kind;
  std::vector<GrantEntry> entries;
};

// Why a call was refused. The page sees neither: it gets the shell's one refusal text.
enum class Refusal {
  Denied,      // an entry of the deny table matched
  NotGranted,  // no entry of the grant table matched
};

class AccessPolicy final : public shell::AccessCheck, public shell::PermissionCheck {
 public:
  // The matching grant entries of an admitted call, or why it was refused.
  using Decision = std::expected<std::vector<const GrantEntry*>, Refusal>;

  // `frontend_address`: pages under it (same scheme, host and port) are own content.
  // `permissions`: what pages may ask of the engine, by the same entries as the commands.
  AccessPolicy(url::Url frontend_address, std::vector<PermissionCatalogue> catalogues,
               std::vector<CommandGrants> grants, std::vector<CommandGrants> denies,
               std::vector<PermissionGrants> permissions = {});

  // `page`: the calling page's address, parsed once by the shell (shell::calling_page);
  // nullopt for a caller without one, which no entry admits.
  Decision decide(std::string_view command, std::string_view window, std::string_view webview,
                  const std::optional<url::Url>& page) const;

  // The same decision, stopping at the first matching grant; a refusal is the shell's
  // refusal text for the command exactly as the page sent it.
  std::optional<std::string> refuse(std::string_view command, std::string_view window,
                                    std::string_view webview,
                                    const std::optional<url::Url>& page) const override;

  // Whether an entry of the kind matches the window's page.
  bool permits(shell::PermissionKind kind, std::string_view window, std::string_view webview,
               const url::Url& page) const override;

  const std::vector<PermissionCatalogue>& catalogues() const { return catalogues_; }
  const std::vector<CommandGrants>& grants() const { return grants_; }
  const std::vector<CommandGrants>& denies() const { return denies_; }
  const std::vector<PermissionGrants>& permissions() const { return permissions_; }
  const url::Url& frontend_address() const { return frontend_address_; }

 private:
  // Walks the matching entries of `table` for the command; stops early when `visit`
  // returns false. Returns whether any entry matched.
  struct Page;
  template <class Visit>
  bool for_matching(const std::vector<CommandGrants>& table, std::string_view command,
                    std::string_view window, std::string_view webview, Page& page,
                    Visit visit) const;
  bool entry_matches(const GrantEntry& entry, std::string_view window, std::string_view webview,
                     Page& page) const;
  bool is_own_content(const url::Url& page) const;

  url::Url frontend_address_;
  std::vector<PermissionCatalogue> catalogues_;
  std::vector<CommandGrants> grants_;
  std::vector<CommandGrants> denies_;
  std::vector<PermissionGrants> permissions_;
};

// A remote page pattern from its text, with the window shell's completion: an empty or
// missing search or hash becomes "*", an empty pathname or "/" becomes "*".
std::expected<url::UrlPattern, url::PatternError> remote_pattern(std::string_view text);

}  // namespace policy
