// https://url.spec.whatwg.org/#host-parsing and https://url.spec.whatwg.org/#host-serializing

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "unicode/codec.h"
#include "unicode/idna.h"
#include "url/ascii.h"
#include "url/percent_encode.h"
#include "url/record.h"
#include "url/thread_scratch.h"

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
bool is_forbidden_host_code_point(char c) {
  return kForbiddenHost[static_cast<unsigned char>(c)];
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
  std::size_t start = input.size();
  while (start > 0 && input[start - 1] != '.') --start;
  const auto last = input.substr(start);
  // 4. If last is not the empty string and contains only ASCII digits, then return true.
  if (last.empty()) return false;
  bool digits = true;
  for (char c : last) digits &= is_ascii_digit(c);
  if (digits) return true;
  // 5. If parsing last as an IPv4 number does not return failure, then return true.
  // 6. Return false.
  // NOTE: Only "0x" or "0X" followed by hex digits gets this far as a number.
  return last[0] == '0' && ipv4_number_parse(last).has_value();
}

// Whether input is four decimal numbers up to 255 without leading zeros, separated by
// U+002E (.): the form the IPv4 serializer writes.
bool is_serialized_ipv4(std::string_view input) {
  std::size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= input.size() || input[i] != '.') return false;
      ++i;
    }
    const std::size_t begin = i;
    unsigned value = 0;
    while (i < input.size() && i - begin < 4 && is_ascii_digit(input[i])) {
      value = value * 10 + static_cast<unsigned>(input[i] - '0');
      ++i;
    }
    const std::size_t digits = i - begin;
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && input[begin] == '0')) {
      return false;
    }
  }
  return i == input.size();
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
// Returns false for failure.
bool ipv6_parse(std::string_view input, Ipv6Address& address) {
  // 1. Let address be a new IPv6 address whose pieces are all 0.
  address = {};
  // 2. Let pieceIndex be 0.
  int piece_index = 0;
  // 3. Let compress be null (-1 here).
  int compress = -1;
  // 4. Let pointer be a pointer for input.
  // NOTE: input is read from a copy that ends in U+0000, which stands for the EOF code
  // point: no step accepts a U+0000, so one inside input fails as it would, or ends the
  // steps early, which the check after step 6 turns into failure. No valid address is
  // longer than 45 code points (six pieces of four hex digits and their colons, and four
  // numbers of three digits with their dots), so longer input fails at once.
  constexpr std::size_t kLongest = 45;
  if (input.size() > kLongest) return false;
  char text[kLongest + 1];
  std::memcpy(text, input.data(), input.size());
  text[input.size()] = '\0';
  std::size_t pointer = 0;
  const std::size_t size = input.size();
  auto at = [&](std::size_t p) -> char { return text[p]; };
  // 5. If c is U+003A (:), then:
  if (at(pointer) == ':') {
    // 1. If remaining does not start with U+003A (:), IPv6-invalid-compression validation
    //    error, return failure.
    if (at(pointer + 1) != ':') return false;
    // 2. Increase pointer by 2.
    pointer += 2;
    // 3. Increase pieceIndex by 1 and then set compress to pieceIndex.
    compress = ++piece_index;
  }
  // 6. While c is not the EOF code point:
  while (at(pointer) != '\0') {
    // 1. If pieceIndex is 8, IPv6-too-many-pieces validation error, return failure.
    if (piece_index == 8) return false;
    // 2. If c is U+003A (:), then: if compress is non-null, return failure; increase
    //    pointer and pieceIndex by 1, set compress to pieceIndex, and then continue.
    if (at(pointer) == ':') {
      if (compress >= 0) return false;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    // 3. Let value and length be 0.
    unsigned value = 0;
    std::size_t length = 0;
    // 4. While length is less than 4 and c is an ASCII hex digit, set value to
    //    value × 0x10 + c interpreted as a hexadecimal number, and increase pointer and
    //    length by 1.
    for (int digit; length < 4 && (digit = hex_value(at(pointer))) >= 0; ++pointer, ++length) {
      value = value * 0x10 + static_cast<unsigned>(digit);
    }
    const char c = at(pointer);
    // 5. If c is U+002E (.), then:
    if (c == '.') {
      // 1. If length is 0, return failure.
      if (length == 0) return false;
      // 2. Decrease pointer by length.
      pointer -= length;
      // 3. If pieceIndex is greater than 6, return failure.
      if (piece_index > 6) return false;
      // 4. Let numbersSeen be 0.
      int numbers_seen = 0;
      // 5. While c is not the EOF code point:
      while (at(pointer) != '\0') {
        // 1. Let ipv4Piece be null (-1 here).
        int ipv4_piece = -1;
        // 2. If numbersSeen is greater than 0, then: if c is a U+002E (.) and numbersSeen
        //    is less than 4, then increase pointer by 1; otherwise return failure.
        if (numbers_seen > 0) {
          if (at(pointer) != '.' || numbers_seen >= 4) return false;
          ++pointer;
        }
        // 3. If c is not an ASCII digit, return failure.
        if (!is_ascii_digit(at(pointer))) return false;
        // 4. While c is an ASCII digit: let number be c interpreted as decimal; if
        //    ipv4Piece is null, set it to number, otherwise if ipv4Piece is 0, return
        //    failure, otherwise set it to ipv4Piece × 10 + number; if ipv4Piece is greater
        //    than 255, return failure; increase pointer by 1.
        for (char d; is_ascii_digit(d = at(pointer)); ++pointer) {
          const int number = d - '0';
          if (ipv4_piece < 0) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return false;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return false;
        }
        // 5. Set address[pieceIndex] to address[pieceIndex] × 0x100 + ipv4Piece.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        // 6. Increase numbersSeen by 1.
        ++numbers_seen;
        // 7. If numbersSeen is 2 or 4, then increase pieceIndex by 1.
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      // 6. If numbersSeen is not 4, return failure.
      if (numbers_seen != 4) return false;
      // 7. Break.
      break;
    }
    if (c == ':') {
      // 6. Otherwise, if c is U+003A (:): increase pointer by 1; if c is the EOF code
      //    point, return failure.
      ++pointer;
      if (at(pointer) == '\0') return false;
    } else if (c != '\0') {
      // 7. Otherwise, if c is not the EOF code point, return failure.
      return false;
    }
    // 8. Set address[pieceIndex] to value.
    address[piece_index] = static_cast<std::uint16_t>(value);
    // 9. Increase pieceIndex by 1.
    ++piece_index;
  }
  if (pointer != size) return false;
  // 7. If compress is non-null, then: let swaps be pieceIndex − compress; set pieceIndex
  //    to 7; while pieceIndex is not 0 and swaps is greater than 0, swap
  //    address[pieceIndex] with address[compress + swaps − 1], and then decrease both
  //    pieceIndex and swaps by 1.
  if (compress >= 0) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Otherwise, if compress is null and pieceIndex is not 8, return failure.
    return false;
  }
  // 9. Return address.
  return true;
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
void ipv4_serialize(std::uint32_t address, std::string& out) {
  // 1. Let output be the empty string.
  char output[16];
  char* end = output;
  // 2. Let n be the value of address.
  // 3. For each i in the range 1 to 4, inclusive: prepend n % 256, serialized, to output;
  //    if i is not 4, then prepend U+002E (.) to output; set n to floor(n / 256).
  // NOTE: Written from the most significant part on, which gives the same string.
  for (int i = 3; i >= 0; --i) {
    const unsigned part = (address >> (8 * i)) & 0xFF;
    if (part >= 100) *end++ = static_cast<char>('0' + part / 100);
    if (part >= 10) *end++ = static_cast<char>('0' + part / 10 % 10);
    *end++ = static_cast<char>('0' + part % 10);
    if (i != 0) *end++ = '.';
  }
  // 4. Return output.
  out.append(output, end);
}

// https://url.spec.whatwg.org/#find-the-ipv6-address-compressed-piece-index
// Returns -1 for null.
int find_ipv6_compressed_piece_index(const Ipv6Address& address) {
  // 1. Let longestIndex be null. 2. Let longestSize be 1. 3. Let foundIndex be null.
  // 4. Let foundSize be 0.
  int longest_index = -1, longest_size = 1, found_index = -1, found_size = 0;
  // 5. For each pieceIndex of address's pieces's indices:
  for (int i = 0; i < 8; ++i) {
    if (address[i] != 0) {
      // 1. If address's pieces[pieceIndex] is not 0: if foundSize is greater than
      //    longestSize, then set longestIndex to foundIndex and longestSize to foundSize;
      //    set foundIndex to null and foundSize to 0.
      if (found_size > longest_size) {
        longest_index = found_index;
        longest_size = found_size;
      }
      found_index = -1;
      found_size = 0;
    } else {
      // 2. Otherwise: if foundIndex is null, then set foundIndex to pieceIndex; increment
      //    foundSize by 1.
      if (found_index < 0) found_index = i;
      ++found_size;
    }
  }
  // 6. If foundSize is greater than longestSize, then return foundIndex.
  if (found_size > longest_size) return found_index;
  // 7. Return longestIndex.
  return longest_index;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
// Writes to o (at most 39 bytes) and returns the end.
char* ipv6_serialize(const Ipv6Address& address, char* o) {
  static constexpr char kHex[] = "0123456789abcdef";
  // 1. Let output be the empty string.
  // 2. Let compress be the result of finding the IPv6 address compressed piece index.
  const int compress = find_ipv6_compressed_piece_index(address);
  // 3. Let ignore0 be false.
  bool ignore0 = false;
  // 4. For each pieceIndex of address's pieces's indices:
  for (int i = 0; i < 8; ++i) {
    // 1. If ignore0 is true and address[pieceIndex] is 0, then continue.
    if (ignore0 && address[i] == 0) continue;
    // 2. Otherwise, if ignore0 is true, set ignore0 to false.
    ignore0 = false;
    // 3. If compress is pieceIndex, then: let separator be "::" if pieceIndex is 0, and
    //    U+003A (:) otherwise; append separator to output; set ignore0 to true and
    //    continue.
    if (compress == i) {
      if (i == 0) *o++ = ':';
      *o++ = ':';
      ignore0 = true;
      continue;
    }
    // 4. Append address[pieceIndex], represented as the shortest possible lowercase
    //    hexadecimal number, to output.
    const unsigned piece = address[i];
    if (piece >= 0x1000) *o++ = kHex[piece >> 12];
    if (piece >= 0x100) *o++ = kHex[(piece >> 8) & 0xF];
    if (piece >= 0x10) *o++ = kHex[(piece >> 4) & 0xF];
    *o++ = kHex[piece & 0xF];
    // 5. If pieceIndex is not 7, then append U+003A (:) to output.
    if (i != 7) *o++ = ':';
  }
  // 5. Return output.
  return o;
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

// What one pass over a domain learns of its bytes.
enum DomainByte : unsigned char {
  kForbiddenDomainByte = 1,  // a forbidden domain code point, "%" among them
  kUpperAlphaByte = 2,
  kNonAsciiByte = 4,
  kPercentByte = 8,
};
constexpr auto kDomainBytes = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    table[b] =
        static_cast<unsigned char>((in_forbidden_domain_code_points(c) ? kForbiddenDomainByte : 0) |
                                   (c >= 'A' && c <= 'Z' ? kUpperAlphaByte : 0) |
                                   (c >= 0x80 ? kNonAsciiByte : 0) | (c == '%' ? kPercentByte : 0));
  }
  return table;
}();
unsigned scan_domain(std::string_view s) {
  unsigned flags = 0;
  for (char c : s) flags |= kDomainBytes[static_cast<unsigned char>(c)];
  return flags;
}

// https://url.spec.whatwg.org/#domain-parser-toascii: "returns the result of running Unicode
// ToASCII with domain_name set to domain, CheckHyphens set to beStrict, CheckBidi set to
// true, CheckJoiners set to true, UseSTD3ASCIIRules set to beStrict, Transitional_Processing
// set to false, VerifyDnsLength set to beStrict, and IgnoreInvalidPunycode set to false."
bool domain_parser_to_ascii(std::string_view domain, bool be_strict, std::string& out) {
  unicode::idna::Options options;
  options.check_hyphens = be_strict;
  options.check_bidi = true;
  options.check_joiners = true;
  options.use_std3_ascii_rules = be_strict;
  options.transitional_processing = false;
  options.verify_dns_length = be_strict;
  options.ignore_invalid_punycode = false;
  return unicode::idna::to_ascii(domain, options, out).has_value();
}

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false. flags is
// scan_domain(domain).
std::expected<void, ParseError> domain_to_ascii(std::string_view domain, unsigned flags,
                                                std::string& out) {
  const auto start = out.size();
  if (!(flags & kNonAsciiByte)) {
    // 4. If domain is an ASCII string, then set result to domain, lowercased.
    // NOTE: The strict run of step 1 only ever yields a validation error, so it is not
    // run, and an ASCII domain never reaches Unicode ToASCII. Lowercasing changes no byte of the
    // set step 7 looks for, so the flags of domain answer step 7 for result as well.
    out.append(domain);
    if (flags & kUpperAlphaByte) {
      for (auto it = out.begin() + static_cast<std::ptrdiff_t>(start); it != out.end(); ++it)
        *it = to_ascii_lower(*it);
    }
  } else {
    // 5. Otherwise: set result to the result of running domain to ASCII with domain and
    //    false; if result is a failure value, then return failure.
    if (!domain_parser_to_ascii(domain, false, out)) {
      return std::unexpected(ParseError::InvalidInternationalDomainName);
    }
    flags = scan_domain(std::string_view(out).substr(start));
  }
  // 6. If result is the empty string, then return failure.
  if (out.size() == start) return std::unexpected(ParseError::InvalidInternationalDomainName);
  // 7. If result contains a forbidden domain code point, then return failure.
  if (flags & kForbiddenDomainByte) return std::unexpected(ParseError::InvalidDomainCharacter);
  // 8. Return result.
  return {};
}

}  // namespace

void percent_decode(std::string_view input, std::string& output) {
  output.reserve(output.size() + input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
        hex_value(input[i + 2]) >= 0) {
      output.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      output.push_back(input[i]);
    }
  }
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
    Ipv6Address address;
    if (!ipv6_parse(input.substr(1, input.size() - 2), address)) {
      return std::unexpected(ParseError::InvalidIpv6Address);
    }
    // NOTE: Serialized here, as the host serializer would, between its brackets.
    char serialized[42];
    serialized[0] = '[';
    char* end = ipv6_serialize(address, serialized + 1);
    *end++ = ']';
    out.append(serialized, end);
    return {};
  }
  // 2. If isOpaque is true, then return the result of opaque-host parsing input.
  if (is_opaque) return opaque_host_parse(input, out);
  // 3. Assert: input is not the empty string.
  // 5. Let domain be the result of running UTF-8 decode without BOM on the
  //    percent-decoding of input.
  // NOTE: Decoding "or fail" with an early return, as the standard allows: the domain
  // parser fails on U+FFFD anyway.
  unsigned flags = scan_domain(input);
  std::string& decoded = thread_scratch<std::string, Scratch::HostDomain>();
  std::string_view domain = input;
  if (flags & kPercentByte) {
    decoded.clear();
    percent_decode(input, decoded);
    if (!unicode::is_valid_utf8(decoded)) {
      return std::unexpected(ParseError::InvalidInternationalDomainName);
    }
    domain = decoded;
    flags = scan_domain(domain);
  }
  // 6. Let asciiDomain be the result of running domain to ASCII with domain and false.
  // 7. If asciiDomain is failure, then return failure.
  const auto start = out.size();
  if (auto r = domain_to_ascii(domain, flags, out); !r) return r;
  const std::string_view ascii_domain = std::string_view(out).substr(start);
  // 8. If asciiDomain ends in a number, then return the result of IPv4 parsing
  //    asciiDomain.
  if (ends_in_a_number(ascii_domain)) {
    // NOTE: Four decimal numbers up to 255 without leading zeros, perhaps with a trailing
    // U+002E (.), parse to the address whose serialization they already are.
    if (is_serialized_ipv4(ascii_domain)) return {};
    if (ascii_domain.ends_with('.') &&
        is_serialized_ipv4(ascii_domain.substr(0, ascii_domain.size() - 1))) {
      out.pop_back();
      return {};
    }
    const auto address = ipv4_parse(ascii_domain);
    out.resize(start);
    if (!address) return std::unexpected(ParseError::InvalidIpv4Address);
    ipv4_serialize(*address, out);
  }
  // 9. Return asciiDomain.
  return {};
}

}  // namespace url::detail
