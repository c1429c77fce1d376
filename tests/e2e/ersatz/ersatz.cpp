// Stand-ins: a crude URL scheme split, the address option and a fixed access check of
// the same shape as the product's, so the backend can be driven before those land.
#include <cctype>
#include "config/konfiguration.h"
#include "main/adresse.h"
#include "shell/page_scripts.h"

namespace url {
// Supplies a URL held as one string with the offset where its scheme ends, a start address chosen
// from the arguments, and a fixed access check. adresse_bestimmen sends its choice through parse,
// and konfiguration_erstellen puts a Pruefung into the shell context.
std::string_view Url::href() const {
  return href_;
}
// scheme_end_ is the colon's offset, 4 for http, so the colon is left out. The view points into
// href_ and must not outlive the Url.
std::string_view Url::scheme() const {
  return std::string_view(href_).substr(0, scheme_end_);
}
// The base is ignored, so relative input fails even when one is given.
std::expected<Url, ParseError> parse(std::string_view input, const Url*) {
  auto colon = input.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(input[0])))
    return std::unexpected(ParseError::RelativeUrlWithoutBase);
  Url u;
  u.href_ = std::string(input);
  for (std::size_t i = 0; i < colon; ++i)
    u.href_[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(u.href_[i])));
  if (input.substr(colon).starts_with("://") &&
      input.find('/', colon + 3) == std::string_view::npos)
    u.href_ += "/";
  u.scheme_end_ = static_cast<std::uint32_t>(colon);
  return u;
}
}  // namespace url

// The first --adresse that has a value wins, in either spelling; a bare one at the very end is
// skipped and the default stays.
url::Url adresse_bestimmen(const std::vector<std::string>& argumente) {
  std::string wert = "https://beta.orvane.app/";
  for (std::size_t i = 1; i < argumente.size(); ++i) {
    std::string a = argumente[i];
    std::string v;
    if (a == "--adresse" && i + 1 < argumente.size())
      v = argumente[i + 1];
    else if (a.starts_with("--adresse="))
      v = a.substr(10);
    else
      continue;
    wert = v == "lokal" ? "http://127.0.0.1:8100/?vorschau=1" : v;
    break;
  }
  return *url::parse(wert);
}

namespace {
class Pruefung : public shell::AccessCheck {
 public:
  // nullopt admits, a text refuses. Command, page origin and window must all match; the third
  // parameter plays no part.
  std::optional<std::string> refuse(std::string_view befehl, std::string_view fenster,
                                    std::string_view, std::string_view seite) const override {
    bool bekannt = befehl == "exportordner_lesen" || befehl == "exportordner_waehlen";
    bool herkunft = seite.starts_with("http://127.0.0.1:8100/") ||
                    seite.starts_with("http://localhost:8100/") ||
                    seite.starts_with("https://beta.orvane.app/");
    if (bekannt && herkunft && fenster == "haupt") return std::nullopt;
    return "Command " + std::string(befehl) + " not allowed by ACL";
  }
};
}  // namespace

namespace konfiguration {
std::expected<shell::Context, shell::Error> konfiguration_erstellen() {
  shell::Context k;
  k.identifier = "studio.feldmark.orvane";
  k.product_name = "Orvane (Beta)";
  k.page_scripts = shell::standard_page_scripts();
  k.access = std::make_shared<Pruefung>();
  return k;
}
}  // namespace konfiguration
