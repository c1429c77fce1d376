// https://url.spec.whatwg.org/#host-parsing and https://url.spec.whatwg.org/#host-serializing

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/ascii.h"
#include "url/idna.h"
#include "url/percent_encode.h"
#include "url/record.h"
#include "url/unicode.h"

namespace url::detail {
namespace {

using Ipv6Address = std::array<std::uint16_t, 8>;

constexpr std::array<bool, 256> byte_table(bool (*member)(unsigned char)) {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = member(static_cast<unsigned char>(b));
  return table;
}

// https://url.spec.whatwg.org/#forbidden-host-code-point
constexpr bool in_forbidden_host_code_points(unsigned char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
constexpr bool in_forbidden_domain_code_points(unsigned char b) {
  return in_forbidden_host_code_points(b) || b <= 0x1F || b == '%' || b == 0x7F;
}

constexpr auto kForbiddenHost = byte_table(in_forbidden_host_code_points);
constexpr auto kForbiddenDomain = byte_table(in_forbidden_domain_code_points);
bool is_forbidden_host_code_point(char c) {
  return kForbiddenHost[static_cast<unsigned char>(c)];
}
bool is_forbidden_domain_code_point(char c) {
  return kForbiddenDomain[static_cast<unsigned char>(c)];
}

// https://url.spec.whatwg.org/#ipv4-number-parser
// Returns the number (saturated above 2^32, which no caller accepts) or nullopt.
std::optional<std::uint64_t> ipv4_number_parse(std::string_view input) {
  // 1. If input is the empty string, then return failure.
  if (input.empty()) return std::nullopt;
  // 2.-5. "0x"/"0X" selects radix 16, a leading "0" radix 8, otherwise radix 10.
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // 6. If input is the empty string, then return (0, true).
  if (input.empty()) return 0;
  // 7. If input contains a code point that is not a radix-R digit, then return failure.
  // 8. Let output be the mathematical integer value that is represented by input in
  //    radix-R notation.
  std::uint64_t output = 0;
  for (char c : input) {
    const int digit = hex_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    output = output * radix + digit;
    if (output > (std::uint64_t{1} << 32)) output = (std::uint64_t{1} << 32) + 1;
  }
  // 9. Return (output, validationError).
  return output;
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  // 2. If the last item in parts is the empty string, then remove the last item.
  if (input.ends_with('.')) input.remove_suffix(1);
  // 3. Let last be the last item in parts.
  const auto dot = input.rfind('.');
  const auto last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // 4. If last is not the empty string and contains only ASCII digits, then return true.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
    return true;
  }
  // 5. If parsing last as an IPv4 number does not return failure, then return true.
  // 6. Return false.
  return ipv4_number_parse(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::optional<std::uint32_t> ipv4_parse(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  std::array<std::string_view, 4> parts;
  std::size_t count = 0;
  // 2. If the last item in parts is the empty string, then: if parts's size is greater
  //    than 1, then remove the last item from parts.
  if (input.ends_with('.') && input.size() > 1) input.remove_suffix(1);
  for (;;) {
    const auto dot = input.find('.');
    // 4. If parts's size is greater than 4, IPv4-too-many-parts validation error, return
    //    failure.
    if (count == 4) return std::nullopt;
    parts[count++] = input.substr(0, dot);
    if (dot == std::string_view::npos) break;
    input.remove_prefix(dot + 1);
  }
  // 5. Let numbers be an empty list.
  std::array<std::uint64_t, 4> numbers{};
  // 6. For each part of parts: if parsing it fails, return failure; append the number.
  for (std::size_t i = 0; i < count; ++i) {
    const auto n = ipv4_number_parse(parts[i]);
    if (!n) return std::nullopt;
    numbers[i] = *n;
  }
  // 8. If any but the last item in numbers is greater than 255, then return failure.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // 9. If the last item in numbers is greater than or equal to 256^(5 − numbers's size),
  //    then return failure.
  if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  // 10. Let ipv4 be the last item in numbers.
  std::uint64_t ipv4 = numbers[count - 1];
  // 11.-13. Add each other number times 256^(3 − counter).
  for (std::size_t counter = 0; counter + 1 < count; ++counter) {
    ipv4 += numbers[counter] << (8 * (3 - counter));
  }
  // 14. Return ipv4.
  return static_cast<std::uint32_t>(ipv4);
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<Ipv6Address> ipv6_parse(std::string_view input) {
  // 1. Let address be a new IPv6 address whose pieces are all 0.
  Ipv6Address address{};
  // 2. Let pieceIndex be 0.
  int piece_index = 0;
  // 3. Let compress be null.
  std::optional<int> compress;
  // 4. Let pointer be a pointer for input.
  std::size_t pointer = 0;
  auto c = [&]() -> int {
    return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : -1;
  };
  auto remaining_starts_with = [&](char ch) {
    return pointer + 1 < input.size() && input[pointer + 1] == ch;
  };
  // 5. If c is U+003A (:), then:
  if (c() == ':') {
    // 1. If remaining does not start with U+003A (:), IPv6-invalid-compression validation
    //    error, return failure.
    if (!remaining_starts_with(':')) return std::nullopt;
    // 2. Increase pointer by 2.
    pointer += 2;
    // 3. Increase pieceIndex by 1 and then set compress to pieceIndex.
    compress = ++piece_index;
  }
  // 6. While c is not the EOF code point:
  while (c() != -1) {
    // 1. If pieceIndex is 8, IPv6-too-many-pieces validation error, return failure.
    if (piece_index == 8) return std::nullopt;
    // 2. If c is U+003A (:), then: if compress is non-null, return failure; increase
    //    pointer and pieceIndex by 1, set compress to pieceIndex, and then continue.
    if (c() == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    // 3. Let value and length be 0.
    std::uint32_t value = 0;
    int length = 0;
    // 4. While length is less than 4 and c is an ASCII hex digit, set value to
    //    value × 0x10 + c interpreted as a hexadecimal number, and increase pointer and
    //    length by 1.
    while (length < 4 && c() != -1 && hex_value(static_cast<char>(c())) >= 0) {
      value = value * 0x10 + static_cast<std::uint32_t>(hex_value(static_cast<char>(c())));
      ++pointer;
      ++length;
    }
    // 5. If c is U+002E (.), then:
    if (c() == '.') {
      // 1. If length is 0, return failure.
      if (length == 0) return std::nullopt;
      // 2. Decrease pointer by length.
      pointer -= static_cast<std::size_t>(length);
      // 3. If pieceIndex is greater than 6, return failure.
      if (piece_index > 6) return std::nullopt;
      // 4. Let numbersSeen be 0.
      int numbers_seen = 0;
      // 5. While c is not the EOF code point:
      while (c() != -1) {
        // 1. Let ipv4Piece be null.
        std::optional<std::uint32_t> ipv4_piece;
        // 2. If numbersSeen is greater than 0, then: if c is a U+002E (.) and numbersSeen
        //    is less than 4, then increase pointer by 1; otherwise return failure.
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        // 3. If c is not an ASCII digit, return failure.
        if (c() == -1 || !is_ascii_digit(static_cast<char>(c()))) return std::nullopt;
        // 4. While c is an ASCII digit:
        while (c() != -1 && is_ascii_digit(static_cast<char>(c()))) {
          const auto number = static_cast<std::uint32_t>(c() - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            *ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        // 5. Set address[pieceIndex] to address[pieceIndex] × 0x100 + ipv4Piece.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        // 6. Increase numbersSeen by 1.
        ++numbers_seen;
        // 7. If numbersSeen is 2 or 4, then increase pieceIndex by 1.
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      // 6. If numbersSeen is not 4, return failure.
      if (numbers_seen != 4) return std::nullopt;
      // 7. Break.
      break;
    }
    if (c() == ':') {
      // 6. Otherwise, if c is U+003A (:): increase pointer by 1; if c is the EOF code
      //    point, return failure.
      ++pointer;
      if (c() == -1) return std::nullopt;
    } else if (c() != -1) {
      // 7. Otherwise, if c is not the EOF code point, return failure.
      return std::nullopt;
    }
    // 8. Set address[pieceIndex] to value.
    address[piece_index] = static_cast<std::uint16_t>(value);
    // 9. Increase pieceIndex by 1.
    ++piece_index;
  }
  // 7. If compress is non-null, then: swap the pieces after compress to the end.
  if (compress) {
    int swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Otherwise, if compress is null and pieceIndex is not 8, return failure.
    return std::nullopt;
  }
  // 9. Return address.
  return address;
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
void ipv4_serialize(std::uint32_t address, std::string& out) {
  for (int i = 3; i >= 0; --i) {
    out.append(std::to_string((address >> (8 * i)) & 0xFF));
    if (i != 0) out.push_back('.');
  }
}

// https://url.spec.whatwg.org/#find-the-ipv6-address-compressed-piece-index
std::optional<int> find_ipv6_compressed_piece_index(const Ipv6Address& address) {
  std::optional<int> longest_index;
  int longest_size = 1;
  std::optional<int> found_index;
  int found_size = 0;
  for (int i = 0; i < 8; ++i) {
    if (address[i] != 0) {
      if (found_size > longest_size) {
        longest_index = found_index;
        longest_size = found_size;
      }
      found_index.reset();
      found_size = 0;
    } else {
      if (!found_index) found_index = i;
      ++found_size;
    }
  }
  if (found_size > longest_size) return found_index;
  return longest_index;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
void ipv6_serialize(const Ipv6Address& address, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto compress = find_ipv6_compressed_piece_index(address);
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      out.append(i == 0 ? "::" : ":");
      ignore0 = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (address[i] >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::expected<void, ParseError> opaque_host_parse(std::string_view input, std::string& out) {
  // 1. If input contains a forbidden host code point, host-invalid-code-point validation
  //    error, return failure.
  for (char c : input) {
    if (is_forbidden_host_code_point(c)) return std::unexpected(ParseError::InvalidDomainCharacter);
  }
  // 4. Return the result of running UTF-8 percent-encode on input using the C0 control
  //    percent-encode set.
  utf8_percent_encode(input, kC0ControlSet, out);
  return {};
}

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false.
std::expected<void, ParseError> domain_to_ascii(std::string_view domain, std::string& out) {
  const auto start = out.size();
  if (is_ascii(domain)) {
    // 4. If domain is an ASCII string, then set result to domain, lowercased.
    // NOTE: The strict run of step 1 only ever yields a validation error, so an ASCII
    // domain never reaches ICU.
    for (char c : domain) out.push_back(to_ascii_lower(c));
  } else if (!idna::to_ascii(domain, out)) {
    // 5. Otherwise: set result to the result of running domain to ASCII with domain and
    //    false; if result is a failure value, then return failure.
    return std::unexpected(ParseError::InvalidInternationalDomainName);
  }
  const std::string_view result = std::string_view(out).substr(start);
  // 6. If result is the empty string, then return failure.
  if (result.empty()) return std::unexpected(ParseError::InvalidInternationalDomainName);
  // 7. If result contains a forbidden domain code point, then return failure.
  for (char c : result) {
    if (is_forbidden_domain_code_point(c)) {
      return std::unexpected(ParseError::InvalidDomainCharacter);
    }
  }
  // 8. Return result.
  return {};
}

}  // namespace

std::string percent_decode(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
        hex_value(input[i + 2]) >= 0) {
      output.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      output.push_back(input[i]);
    }
  }
  return output;
}

std::expected<void, ParseError> host_parse(std::string_view input, bool is_opaque,
                                           std::string& out) {
  // 1. If input starts with U+005B ([), then: if input does not end with U+005D (]),
  //    IPv6-unclosed validation error, return failure; return the result of IPv6 parsing
  //    input with its leading U+005B ([) and trailing U+005D (]) removed.
  if (input.starts_with('[')) {
    if (input.size() < 2 || !input.ends_with(']')) {
      return std::unexpected(ParseError::InvalidIpv6Address);
    }
    const auto address = ipv6_parse(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(ParseError::InvalidIpv6Address);
    out.push_back('[');
    ipv6_serialize(*address, out);
    out.push_back(']');
    return {};
  }
  // 2. If isOpaque is true, then return the result of opaque-host parsing input.
  if (is_opaque) return opaque_host_parse(input, out);
  // 3. Assert: input is not the empty string.
  // 5. Let domain be the result of running UTF-8 decode without BOM on the
  //    percent-decoding of input.
  // NOTE: Decoding "or fail" with an early return, as the standard allows: the domain
  // parser fails on U+FFFD anyway.
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    if (!is_valid_utf8(decoded)) {
      return std::unexpected(ParseError::InvalidInternationalDomainName);
    }
    domain = decoded;
  }
  // 6. Let asciiDomain be the result of running domain to ASCII with domain and false.
  // 7. If asciiDomain is failure, then return failure.
  const auto start = out.size();
  if (auto r = domain_to_ascii(domain, out); !r) return r;
  const std::string_view ascii_domain = std::string_view(out).substr(start);
  // 8. If asciiDomain ends in a number, then return the result of IPv4 parsing
  //    asciiDomain.
  if (ends_in_a_number(ascii_domain)) {
    const auto address = ipv4_parse(ascii_domain);
    out.resize(start);
    if (!address) return std::unexpected(ParseError::InvalidIpv4Address);
    ipv4_serialize(*address, out);
  }
  // 9. Return asciiDomain.
  return {};
}

}  // namespace url::detail
