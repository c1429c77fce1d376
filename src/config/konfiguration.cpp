#include "config/konfiguration.h"

#include <charconv>

#include "config/adressen.h"
#include "seitenskripte/seitenskripte.h"
#include "url/ascii.h"

namespace konfiguration {

namespace {

bool is_alnum_or_hyphen(char c) {
  return url::detail::is_ascii_digit(c) || url::detail::is_ascii_alpha(c) || c == '-';
}

bool is_numeric(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Dot-separated identifiers, none empty, of [0-9A-Za-z-].
std::optional<std::vector<std::string>> identifiers(std::string_view text, bool numeric_rule) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view id = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (id.empty()) return std::nullopt;
    for (char c : id)
      if (!is_alnum_or_hyphen(c)) return std::nullopt;
    if (numeric_rule && is_numeric(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
    out.emplace_back(id);
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

std::optional<std::uint64_t> number(std::string_view s) {
  if (!is_numeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view describe(SemVerError error) {
  switch (error) {
    case SemVerError::Core:
      return "major.minor.patch expected";
    case SemVerError::PreRelease:
      return "invalid pre-release identifier";
    case SemVerError::Build:
      return "invalid build identifier";
  }
  return "";
}

std::expected<SemVer, SemVerError> semver_parse(std::string_view text) {
  SemVer v;
  std::string_view rest = text;
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    auto build = identifiers(rest.substr(plus + 1), false);
    if (!build) return std::unexpected(SemVerError::Build);
    v.build = std::move(*build);
    rest = rest.substr(0, plus);
  }
  if (auto minus = rest.find('-'); minus != std::string_view::npos) {
    auto pre = identifiers(rest.substr(minus + 1), true);
    if (!pre) return std::unexpected(SemVerError::PreRelease);
    v.pre_release = std::move(*pre);
    rest = rest.substr(0, minus);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = i < 2 ? rest.find('.') : rest.size();
    if (dot == std::string_view::npos) return std::unexpected(SemVerError::Core);
    auto n = number(rest.substr(0, dot));
    if (!n) return std::unexpected(SemVerError::Core);
    *parts[i] = *n;
    rest = i < 2 ? rest.substr(dot + 1) : std::string_view();
  }
  return v;
}

shell::Context Configuration::shell_context() const {
  shell::Context context{settings.identifier, settings.product_name, page_scripts, access,
                         // The installed desktop entry is named by the identifier.
                         settings.identifier,
                         // One table for both: the pages that may call the commands are the
                         // pages that may ask the engine for what the web app needs.
                         access};
  return context;
}

std::expected<Configuration, KonfigFehler> konfiguration_erstellen() {
  using Art = KonfigFehler::Art;
  std::string product_name(PRODUKTNAME), version(VERSION), identifier(KENNUNG);
  // Parsed here rather than trusted as written, so that a mistyped constant stops the
  // start with a line that names it instead of a window that loads nothing.
  auto frontend = url::parse(ADRESSE_BETA);
  if (!frontend)
    return std::unexpected(KonfigFehler{
        Art::Frontendadresse, "«" + std::string(ADRESSE_BETA) + "» ist keine gültige Adresse (" +
                                  std::string(url::describe(frontend.error())) + ")"});
  Settings settings{identifier, product_name,
                    version,    std::move(*frontend),
                    true,       {"icons/icon.icns", "icons/icon.ico", "icons/icon.png"}};
  // No window icon here: on Windows it is the executable's resource, on Linux the images
  // installed under the identifier, which the launcher shows as well.
  auto semver = semver_parse(version);
  if (!semver)
    return std::unexpected(KonfigFehler{
        Art::Version,
        "«" + version + "» ist keine Version (" + std::string(describe(semver.error())) + ")"});
  PackageInfo package{product_name, std::move(*semver), "", std::string(BESCHREIBUNG),
                      std::string(PAKETNAME)};
  auto access = zugriff_erstellen(settings.frontend_address);
  if (!access) return std::unexpected(KonfigFehler{Art::Zugriff, std::move(access.error().text)});
  return Configuration{std::move(settings), std::move(package), std::move(*access),
                       seitenskripte::globale_skripte()};
}

}  // namespace konfiguration
