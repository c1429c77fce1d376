// The compiled-in configuration: identity, settings, package information, page scripts
// and the access policy, built once at start-up by konfiguration_erstellen().
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/zugriff.h"
#include "policy/access_policy.h"
#include "shell/shell.h"
#include "url/url.h"

namespace konfiguration {

inline constexpr std::string_view KENNUNG = "studio.feldmark.orvane";
inline constexpr std::string_view PRODUKTNAME = "Orvane (Beta)";
inline constexpr std::string_view VERSION = "0.1.0";
// CompanyName of the Windows version block.
inline constexpr std::string_view FIRMA = "Feldmark Studio";
inline constexpr std::string_view BESCHREIBUNG = "Feldmark Studio — die App-Hülle (Spec #583)";
inline constexpr std::string_view PAKETNAME = "feldmark-studio-app-huelle";

// https://semver.org/ 2.0.0
struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;
  std::vector<std::string> build;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Which part of a version text is not as the grammar says.
enum class SemVerError {
  Core,        // not three dot-separated numbers without leading zeros
  PreRelease,  // after "-": an empty identifier, a character outside [0-9A-Za-z-], or a
               // number with a leading zero
  Build,       // after "+": an empty identifier or a character outside [0-9A-Za-z-]
};
std::string_view describe(SemVerError error);

std::expected<SemVer, SemVerError> semver_parse(std::string_view text);

// The settings record, with the fields our window shell reads; each field that it has no
// use for is named where it would be.
struct Settings {
  std::string identifier;
  std::string product_name;
  std::string version;
  // Name of the executable: not overridden, so no field.
  url::Url frontend_address;
  // Development address: absent, so no field.
  // Windows: none declared (the main window is created at set-up), so no list.
  // Tray icon: none, so no field.
  bool global_script_bridge = true;
  // macOS and Linux switches of the app section: all off, our shell has none.
  // Content security policies and extra response headers: none, nothing is served.
  // Access definitions inside the settings: none, the policy is `Configuration::access`.
  // Adjustment of the security policy of served content: moot, nothing is served.
  // Asset protocol: off with no allowed paths; our shell has no such scheme.
  // Bridge pattern: plain, the only one our shell has.
  // Prototype freezing: off; our shell has no such script.
  std::vector<std::string> packaging_icons;
  // Facility settings: empty; our facilities take none, so there is no map.
};

// Package information handed to the window shell with the settings.
struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// The whole compiled-in configuration; the window shell is handed the part it reads, its
// shell::Context.
struct Configuration {
  Settings settings;
  PackageInfo package;
  // Default window icon: a Windows resource; the Linux shell has none, so no field.
  // Table of embedded files: empty, the shell serves nothing, so no field.
  std::shared_ptr<const policy::AccessPolicy> access;
  std::vector<std::string> page_scripts;

  // What the window shell's builder takes from it.
  shell::Context shell_context() const;
};

// What did not parse or compile; start-up ends with exit status 101 on it.
struct KonfigFehler {
  enum class Art { Frontendadresse, Version, Zugriff } art;
  std::string text;  // German, for the start-up message
};

std::expected<Configuration, KonfigFehler> konfiguration_erstellen();

}  // namespace konfiguration
