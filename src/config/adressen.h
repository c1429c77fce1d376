// The deployment's addresses: the one place for both the address selection (in
// src/main) and the access policy, which admits the origins of these hosts.
#pragma once

#include <string_view>

namespace konfiguration {

inline constexpr std::string_view HOST_BETA = "beta.orvane.app";
inline constexpr std::string_view HOST_TEST = "test.orvane.app";

inline constexpr std::string_view ADRESSE_BETA = "https://beta.orvane.app/";
inline constexpr std::string_view ADRESSE_TEST = "https://test.orvane.app/";
inline constexpr std::string_view ADRESSE_LOKAL = "http://127.0.0.1:8100/?vorschau=1";

}  // namespace konfiguration
