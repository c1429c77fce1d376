#include "config/zugriff.h"

#include "config/adressen.h"
#include "config/namen.h"

namespace konfiguration {

using policy::CommandGrants;
using policy::GlobPattern;
using policy::GrantEntry;
using policy::Permission;
using policy::PermissionCatalogue;

namespace {

// The access definition from which the grant tables are compiled.
struct AccessDefinition {
  std::string_view identifier;
  std::string_view description;
  std::vector<std::string_view> windows;
  bool own_content;
  std::vector<std::string> remotes;
  std::vector<std::string_view> permissions;
  // What the same pages may ask of the engine; every other kind is denied to every page.
  std::vector<shell::PermissionKind> page_permissions;
};

AccessDefinition hauptfenster_zugriff() {
  return {
      "hauptfenster",
      "Seiten der bekannten Adressen im Fenster haupt dürfen den Export-Ordner lesen und wählen.",
      {FENSTER_HAUPT},
      true,
      {"https://" + std::string(HOST_BETA) + "/*", "https://" + std::string(HOST_TEST) + "/*",
       "http://127.0.0.1:8100/*", "http://localhost:8100/*"},
      {"allow-exportordner-lesen", "allow-exportordner-waehlen"},
      // The web app tells of finished work while the user is elsewhere, copies links and
      // shows presentations; it has no use for a camera, a location or the pointer.
      {shell::PermissionKind::Notifications, shell::PermissionKind::ClipboardWrite,
       shell::PermissionKind::FullScreen},
  };
}

PermissionCatalogue own_catalogue() {
  return {"app-huelle",
          {
              {"allow-exportordner-lesen", {std::string(BEFEHL_LESEN)}, {}},
              {"allow-exportordner-waehlen", {std::string(BEFEHL_WAEHLEN)}, {}},
              {"deny-exportordner-lesen", {}, {std::string(BEFEHL_LESEN)}},
              {"deny-exportordner-waehlen", {}, {std::string(BEFEHL_WAEHLEN)}},
          },
          {}};
}

// The window shell's facilities. Of those, only the dialog and opener facilities have
// commands that a page can reach in our shell; the others are listed so that the tables
// name every facility, and none of them is granted.
std::vector<PermissionCatalogue> facility_catalogues() {
  std::vector<PermissionCatalogue> catalogues;
  for (const char* facility :
       {"app", "event", "image", "menu", "path", "resource", "tray", "webview", "window"})
    catalogues.push_back({facility, {}, {}});
  catalogues.push_back({"dialog",
                        {{"allow-oeffnen", {"dialog:oeffnen"}, {}},
                         {"allow-nachricht", {"dialog:nachricht"}, {}},
                         {"deny-oeffnen", {}, {"dialog:oeffnen"}},
                         {"deny-nachricht", {}, {"dialog:nachricht"}}},
                        {"allow-oeffnen", "allow-nachricht"}});
  catalogues.push_back(
      {"opener",
       {{"allow-oeffnen", {"oeffner:oeffnen"}, {}}, {"deny-oeffnen", {}, {"oeffner:oeffnen"}}},
       {"allow-oeffnen"}});
  return catalogues;
}

ZugriffFehler fenstermuster_fehler(std::string_view muster, policy::GlobError fehler) {
  std::string text = "Fenstermuster «";
  text.append(muster).append("» ");
  switch (fehler) {
    case policy::GlobError::TrailingEscape:
      text.append("endet mit \\");
      break;
  }
  return {ZugriffFehler::Art::Fenstermuster, std::move(text)};
}

const Permission* find_permission(const PermissionCatalogue& catalogue, std::string_view id) {
  for (const Permission& p : catalogue.permissions)
    if (p.identifier == id) return &p;
  return nullptr;
}

std::expected<std::vector<GrantEntry>, ZugriffFehler> compile_entries(
    const AccessDefinition& definition) {
  std::vector<GlobPattern> windows;
  for (auto w : definition.windows) {
    auto glob = GlobPattern::compile(w);
    if (!glob) return std::unexpected(fenstermuster_fehler(w, glob.error()));
    windows.push_back(std::move(*glob));
  }
  std::vector<GrantEntry> entries;
  if (definition.own_content) entries.push_back({true, std::nullopt, {}, windows, {}});
  for (const std::string& text : definition.remotes) {
    auto pattern = policy::remote_pattern(text);
    if (!pattern)
      return std::unexpected(ZugriffFehler{
          ZugriffFehler::Art::Adressmuster,
          "Adressmuster «" + text + "»: " + std::string(url::describe(pattern.error()))});
    entries.push_back({false, std::move(*pattern), text, windows, {}});
  }
  return entries;
}

}  // namespace

std::expected<std::shared_ptr<const policy::AccessPolicy>, ZugriffFehler> zugriff_erstellen(
    const url::Url& frontend_address) {
  std::vector<PermissionCatalogue> catalogues;
  catalogues.push_back(own_catalogue());
  for (auto& c : facility_catalogues()) catalogues.push_back(std::move(c));

  const AccessDefinition definition = hauptfenster_zugriff();
  auto entries = compile_entries(definition);
  if (!entries) return std::unexpected(entries.error());
  std::vector<CommandGrants> grants;
  for (auto id : definition.permissions) {
    const Permission* permission = find_permission(catalogues.front(), id);
    if (!permission)
      return std::unexpected(ZugriffFehler{ZugriffFehler::Art::Berechtigung,
                                           "unbekannte Berechtigung «" + std::string(id) + "»"});
    for (const std::string& command : permission->allowed_commands)
      grants.push_back({command, *entries});
  }
  std::vector<policy::PermissionGrants> page_permissions;
  for (auto kind : definition.page_permissions) page_permissions.push_back({kind, *entries});
  return std::make_shared<const policy::AccessPolicy>(
      frontend_address, std::move(catalogues), std::move(grants), std::vector<CommandGrants>{},
      std::move(page_permissions));
}

}  // namespace konfiguration
