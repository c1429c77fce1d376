// https://url.spec.whatwg.org/#concept-basic-url-parser
//
// The state machine walks UTF-8 bytes rather than code points. Every code point the
// states compare against is ASCII, and a non-ASCII code point is only ever appended or
// percent-encoded, which gives the same bytes either way. A "code point length" below is
// therefore a byte length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/ascii.h"
#include "url/percent_encode.h"
#include "url/record.h"

namespace url::detail {
namespace {

constexpr int kEof = -1;

bool is_scheme_code_point(int c) {
  return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_path_segment(std::string_view s) {
  return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_path_segment(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") ||
         equals_ignoring_ascii_case(s, "%2e.") || equals_ignoring_ascii_case(s, "%2e%2e");
}

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

// The first segment of a serialized list path, without its "/".
std::string_view first_path_segment(std::string_view path) {
  if (path.empty()) return {};
  const auto end = path.find('/', 1);
  return path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
void shorten_path(Record& url) {
  // 1. Assert: url does not have an opaque path.
  // 2. Let path be url's path.
  // 3. If url's scheme is "file", path's size is 1, and path[0] is a normalized Windows
  //    drive letter, then return.
  if (url.scheme == "file" && url.path.size() == 3 && url.path.rfind('/') == 0 &&
      is_normalized_windows_drive_letter(std::string_view(url.path).substr(1))) {
    return;
  }
  // 4. Remove path's last item, if any.
  const auto last = url.path.rfind('/');
  if (last != std::string::npos) url.path.resize(last);
}

using ByteSet = std::array<bool, 256>;
constexpr ByteSet byte_set(std::string_view bytes) {
  ByteSet set{};
  for (char b : bytes) set[static_cast<unsigned char>(b)] = true;
  return set;
}
// The code points after which the authority and host states do more than append.
constexpr ByteSet kAuthorityStops = byte_set("@/?#");
constexpr ByteSet kSpecialAuthorityStops = byte_set("@/?#\\");
constexpr ByteSet kHostStops = byte_set(":/?#[]");
constexpr ByteSet kSpecialHostStops = byte_set(":/?#[]\\");
// The code points that end a path segment, by special-ness and state override.
constexpr ByteSet kSegmentStops = byte_set("/?#");
constexpr ByteSet kSpecialSegmentStops = byte_set("/?#\\");
constexpr ByteSet kOverrideSegmentStops = byte_set("/");
constexpr ByteSet kSpecialOverrideSegmentStops = byte_set("/\\");

using Result = std::expected<OverrideResult, ParseError>;
// Whether a state lets the state machine keep running; the result of a stop is kept in
// the parser (a small return type keeps the per-code-point path cheap).
enum class Step : bool { Continue, Stop };
constexpr Step kContinue = Step::Continue;

class BasicUrlParser {
 public:
  BasicUrlParser(std::string_view input, const Record* base, Record& url,
                 std::optional<State> state_override, std::string& buffer)
      : input_(input),
        base_(base),
        url_(url),
        state_override_(state_override),
        buffer_(buffer),
        state_(state_override.value_or(State::SchemeStart)),
        special_(url.is_special()) {
    buffer_.clear();
  }

  Result run() {
    // Keep running the following state machine by switching on state. If after a run
    // pointer points to the EOF code point, go to the next step. Otherwise, increase
    // pointer by 1 and continue with the state machine.
    for (;;) {
      const int c = pointer_ >= 0 && static_cast<std::size_t>(pointer_) < input_.size()
                        ? static_cast<unsigned char>(input_[pointer_])
                        : kEof;
      if (dispatch(c) == Step::Stop) return result_;
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
      ++pointer_;
    }
    return OverrideResult::Changed;
  }

 private:
  Step dispatch(int c) {
    switch (state_) {
      case State::SchemeStart:
        return scheme_start_state(c);
      case State::Scheme:
        return scheme_state(c);
      case State::NoScheme:
        return no_scheme_state(c);
      case State::SpecialRelativeOrAuthority:
        return special_relative_or_authority_state(c);
      case State::PathOrAuthority:
        return path_or_authority_state(c);
      case State::Relative:
        return relative_state(c);
      case State::RelativeSlash:
        return relative_slash_state(c);
      case State::SpecialAuthoritySlashes:
        return special_authority_slashes_state(c);
      case State::SpecialAuthorityIgnoreSlashes:
        return special_authority_ignore_slashes_state(c);
      case State::Authority:
        return authority_state(c);
      case State::Host:
      case State::Hostname:
        return host_state(c);
      case State::Port:
        return port_state(c);
      case State::File:
        return file_state(c);
      case State::FileSlash:
        return file_slash_state(c);
      case State::FileHost:
        return file_host_state(c);
      case State::PathStart:
        return path_start_state(c);
      case State::Path:
        return path_state(c);
      case State::OpaquePath:
        return opaque_path_state(c);
      case State::Query:
        return query_state(c);
      case State::Fragment:
        return fragment_state(c);
    }
    return kContinue;
  }

  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next <= input_.size() ? input_.substr(next) : std::string_view{};
  }
  std::string_view from_pointer() const {
    return static_cast<std::size_t>(pointer_) <= input_.size() ? input_.substr(pointer_)
                                                               : std::string_view{};
  }
  // url's scheme only changes through set_scheme(), so whether it is special is kept.
  bool special() const { return special_; }
  void set_scheme(std::string_view scheme) {
    url_.scheme.assign(scheme);
    special_ = is_special_scheme(url_.scheme);
  }
  Step fail(ParseError e) {
    result_ = std::unexpected(e);
    return Step::Stop;
  }
  Step done(OverrideResult r = OverrideResult::Changed) {
    result_ = r;
    return Step::Stop;
  }

  // https://url.spec.whatwg.org/#scheme-start-state
  Step scheme_start_state(int c) {
    // 1. If c is an ASCII alpha, append c, lowercased, to buffer, and set state to scheme
    //    state.
    if (is_ascii_alpha(c)) {
      buffer_.push_back(to_ascii_lower(c));
      state_ = State::Scheme;
    } else if (!state_override_) {
      // 2. Otherwise, if state override is not given, set state to no scheme state and
      //    decrease pointer by 1.
      state_ = State::NoScheme;
      --pointer_;
    } else {
      // 3. Otherwise, return failure.
      return fail(ParseError::RelativeUrlWithoutBase);
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#scheme-state
  Step scheme_state(int c) {
    // 1. If c is an ASCII alphanumeric, U+002B (+), U+002D (-), or U+002E (.), append c,
    //    lowercased, to buffer.
    if (is_scheme_code_point(c)) {
      // NOTE: The whole run of such code points is taken at once.
      std::size_t i = static_cast<std::size_t>(pointer_);
      while (i < input_.size() && is_scheme_code_point(static_cast<unsigned char>(input_[i]))) {
        buffer_.push_back(to_ascii_lower(static_cast<unsigned char>(input_[i])));
        ++i;
      }
      pointer_ = static_cast<std::ptrdiff_t>(i) - 1;
      return kContinue;
    }
    // 2. Otherwise, if c is U+003A (:), then:
    if (c == ':') {
      // 1. If state override is given, then:
      if (state_override_) {
        // 1. If url's scheme is a special scheme and buffer is not a special scheme, then
        //    return. (And the converse.)
        if (special() != is_special_scheme(buffer_)) return done(OverrideResult::Unchanged);
        // 3. If url includes credentials or has a non-null port, and buffer is "file",
        //    then return.
        if ((url_.includes_credentials() || url_.port) && buffer_ == "file") {
          return done(OverrideResult::Unchanged);
        }
        // 4. If url's scheme is "file" and its host is an empty host, then return.
        if (url_.scheme == "file" && url_.has_host && url_.host.empty()) {
          return done(OverrideResult::Unchanged);
        }
      }
      // 2. Set url's scheme to buffer.
      set_scheme(buffer_);
      // 3. If state override is given, then: if url's port is url's scheme's default
      //    port, then set url's port to null. Return.
      if (state_override_) {
        if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
        return done();
      }
      // 4. Set buffer to the empty string.
      buffer_.clear();
      if (url_.scheme == "file") {
        // 5. If url's scheme is "file", set state to file state.
        state_ = State::File;
      } else if (special() && base_ && base_->scheme == url_.scheme) {
        // 6. Otherwise, if url is special, base is non-null, and base's scheme is url's
        //    scheme: set state to special relative or authority state.
        state_ = State::SpecialRelativeOrAuthority;
      } else if (special()) {
        // 7. Otherwise, if url is special, set state to special authority slashes state.
        state_ = State::SpecialAuthoritySlashes;
      } else if (remaining().starts_with('/')) {
        // 8. Otherwise, if remaining starts with an U+002F (/), set state to path or
        //    authority state and increase pointer by 1.
        state_ = State::PathOrAuthority;
        ++pointer_;
      } else {
        // 9. Otherwise, set url's path to the empty string and set state to opaque path
        //    state.
        url_.path.clear();
        url_.has_opaque_path = true;
        state_ = State::OpaquePath;
      }
      return kContinue;
    }
    // 3. Otherwise, if state override is not given, set buffer to the empty string, state
    //    to no scheme state, and start over (from the first code point in input).
    if (!state_override_) {
      buffer_.clear();
      state_ = State::NoScheme;
      pointer_ = -1;
      return kContinue;
    }
    // 4. Otherwise, return failure.
    return fail(ParseError::RelativeUrlWithoutBase);
  }

  // https://url.spec.whatwg.org/#no-scheme-state
  Step no_scheme_state(int c) {
    // 1. If base is null, or base has an opaque path and c is not U+0023 (#),
    //    missing-scheme-non-relative-URL validation error, return failure.
    if (!base_) return fail(ParseError::RelativeUrlWithoutBase);
    if (base_->has_opaque_path && c != '#') {
      return fail(ParseError::RelativeUrlWithCannotBeABaseBase);
    }
    if (base_->has_opaque_path) {
      // 2. Otherwise, if base has an opaque path and c is U+0023 (#), set url's scheme to
      //    base's scheme, url's path to base's path, url's query to base's query, url's
      //    fragment to the empty string, and set state to fragment state.
      set_scheme(base_->scheme);
      url_.path = base_->path;
      url_.has_opaque_path = true;
      url_.query = base_->query;
      url_.has_query = base_->has_query;
      url_.fragment.clear();
      url_.has_fragment = true;
      state_ = State::Fragment;
    } else if (base_->scheme != "file") {
      // 3. Otherwise, if base's scheme is not "file", set state to relative state and
      //    decrease pointer by 1.
      state_ = State::Relative;
      --pointer_;
    } else {
      // 4. Otherwise, set state to file state and decrease pointer by 1.
      state_ = State::File;
      --pointer_;
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#special-relative-or-authority-state
  Step special_relative_or_authority_state(int c) {
    // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set state to
    //    special authority ignore slashes state and increase pointer by 1.
    if (c == '/' && remaining().starts_with('/')) {
      state_ = State::SpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      // 2. Otherwise, set state to relative state and decrease pointer by 1.
      state_ = State::Relative;
      --pointer_;
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#path-or-authority-state
  Step path_or_authority_state(int c) {
    // 1. If c is U+002F (/), then set state to authority state.
    if (c == '/') {
      state_ = State::Authority;
    } else {
      // 2. Otherwise, set state to path state, and decrease pointer by 1.
      state_ = State::Path;
      --pointer_;
    }
    return kContinue;
  }

  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.has_host = base_->has_host;
    url_.port = base_->port;
  }

  // https://url.spec.whatwg.org/#relative-state
  Step relative_state(int c) {
    // 1. Assert: base's scheme is not "file".
    // 2. Set url's scheme to base's scheme.
    set_scheme(base_->scheme);
    // 3. If c is U+002F (/), then set state to relative slash state.
    // 4. Otherwise, if url is special and c is U+005C (\), set state to relative slash
    //    state.
    if (c == '/' || (special() && c == '\\')) {
      state_ = State::RelativeSlash;
      return kContinue;
    }
    // 5. Otherwise: set url's username, password, host, port, path (a clone) and query to
    //    base's.
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    url_.has_query = base_->has_query;
    if (c == '?') {
      // 2. If c is U+003F (?), then set url's query to the empty string, and state to
      //    query state.
      url_.query.clear();
      url_.has_query = true;
      state_ = State::Query;
    } else if (c == '#') {
      // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty string and
      //    state to fragment state.
      url_.fragment.clear();
      url_.has_fragment = true;
      state_ = State::Fragment;
    } else if (c != kEof) {
      // 4. Otherwise, if c is not the EOF code point: set url's query to null, shorten
      //    url's path, set state to path state and decrease pointer by 1.
      url_.query.clear();
      url_.has_query = false;
      shorten_path(url_);
      state_ = State::Path;
      --pointer_;
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#relative-slash-state
  Step relative_slash_state(int c) {
    // 1. If url is special and c is U+002F (/) or U+005C (\), then set state to special
    //    authority ignore slashes state.
    if (special() && (c == '/' || c == '\\')) {
      state_ = State::SpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      // 2. Otherwise, if c is U+002F (/), then set state to authority state.
      state_ = State::Authority;
    } else {
      // 3. Otherwise, set url's username, password, host and port to base's, state to
      //    path state, and then, decrease pointer by 1.
      copy_authority_from_base();
      state_ = State::Path;
      --pointer_;
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#special-authority-slashes-state
  Step special_authority_slashes_state(int c) {
    // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set state to
    //    special authority ignore slashes state and increase pointer by 1.
    if (c == '/' && remaining().starts_with('/')) {
      ++pointer_;
    } else {
      // 2. Otherwise, set state to special authority ignore slashes state and decrease
      //    pointer by 1.
      --pointer_;
    }
    state_ = State::SpecialAuthorityIgnoreSlashes;
    return kContinue;
  }

  // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
  Step special_authority_ignore_slashes_state(int c) {
    // 1. If c is neither U+002F (/) nor U+005C (\), then set state to authority state and
    //    decrease pointer by 1.
    // 2. Otherwise, special-scheme-missing-following-solidus validation error.
    if (c != '/' && c != '\\') {
      state_ = State::Authority;
      --pointer_;
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#authority-state
  Step authority_state(int c) {
    // 1. If c is U+0040 (@), then:
    if (c == '@') {
      // 2. If atSignSeen is true, then prepend "%40" to buffer.
      if (at_sign_seen_) buffer_.insert(0, "%40");
      // 3. Set atSignSeen to true.
      at_sign_seen_ = true;
      // 4. For each codePoint in buffer: the first ":" switches to the password;
      //    everything else is UTF-8 percent-encoded with the userinfo percent-encode set
      //    and appended to the username or the password.
      for (char cp : buffer_) {
        if (cp == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        percent_encode_append(cp, kUserinfoSet,
                              password_token_seen_ ? url_.password : url_.username);
      }
      // 5. Set buffer to the empty string.
      buffer_.clear();
      return kContinue;
    }
    // 2. Otherwise, if c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#), or
    //    url is special and c is U+005C (\), then:
    if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      // 1. If atSignSeen is true and buffer is the empty string, host-missing validation
      //    error, return failure.
      if (at_sign_seen_ && buffer_.empty()) return fail(ParseError::EmptyHost);
      // 2. Decrease pointer by buffer's code point length + 1, set buffer to the empty
      //    string, and set state to host state.
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::Host;
      return kContinue;
    }
    // 3. Otherwise, append c to buffer.
    // NOTE: The run up to the next code point that this state looks at is taken at once.
    append_run_until(special() ? kSpecialAuthorityStops : kAuthorityStops);
    return kContinue;
  }

  // Appends input from pointer up to the first byte in stops (or the end) to buffer and
  // leaves pointer on the last byte taken.
  void append_run_until(const ByteSet& stops) {
    auto end = static_cast<std::size_t>(pointer_) + 1;
    while (end < input_.size() && !stops[static_cast<unsigned char>(input_[end])]) ++end;
    buffer_.append(input_.substr(pointer_, end - pointer_));
    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
  }

  // https://url.spec.whatwg.org/#host-state
  Step host_state(int c) {
    // 1. If state override is given and url's scheme is "file", then decrease pointer by
    //    1 and set state to file host state.
    if (state_override_ && url_.scheme == "file") {
      --pointer_;
      state_ = State::FileHost;
      return kContinue;
    }
    // 2. Otherwise, if c is U+003A (:) and insideBrackets is false, then:
    if (c == ':' && !inside_brackets_) {
      // 1. If buffer is the empty string, host-missing validation error, return failure.
      if (buffer_.empty()) return fail(ParseError::EmptyHost);
      // 2. If state override is given and state override is hostname state, then return
      //    failure.
      // NOTE: The standard names no kind for this failure; a ":" is a character a
      // hostname cannot hold, so it reports as one.
      if (state_override_ == State::Hostname) return fail(ParseError::InvalidDomainCharacter);
      // 3. Let host be the result of host parsing buffer with url is not special.
      // 4. If host is failure, then return failure.
      // 5. Set url's host to host, buffer to the empty string, and state to port state.
      if (auto r = set_host_from_buffer(); !r) return fail(r.error());
      state_ = State::Port;
      return kContinue;
    }
    // 3. Otherwise, if c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#), or
    //    url is special and c is U+005C (\), then decrease pointer by 1, and:
    if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      --pointer_;
      // 1. If url is special and buffer is the empty string, host-missing validation
      //    error, return failure.
      if (special() && buffer_.empty()) return fail(ParseError::EmptyHost);
      // 2. Otherwise, if state override is given, buffer is the empty string, and either
      //    url includes credentials or url's port is non-null, then return failure.
      if (state_override_ && buffer_.empty() && (url_.includes_credentials() || url_.port)) {
        return fail(ParseError::EmptyHost);
      }
      // 3-5. Host parse buffer, set url's host, buffer to the empty string, and state to
      //      path start state.
      if (auto r = set_host_from_buffer(); !r) return fail(r.error());
      state_ = State::PathStart;
      // 6. If state override is given, then return.
      if (state_override_) return done();
      return kContinue;
    }
    // 4. Otherwise: track brackets and append c to buffer.
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    if (c == '[' || c == ']') {
      buffer_.push_back(static_cast<char>(c));
    } else {
      append_run_until(special() ? kSpecialHostStops : kHostStops);
    }
    return kContinue;
  }

  std::expected<void, ParseError> set_host_from_buffer() {
    // The record is thrown away on failure, so the host is parsed straight into it.
    url_.host.clear();
    if (auto r = host_parse(buffer_, !special(), url_.host); !r) return r;
    url_.has_host = true;
    buffer_.clear();
    return {};
  }

  // https://url.spec.whatwg.org/#port-state
  Step port_state(int c) {
    // 1. If c is an ASCII digit, append c to buffer.
    if (is_ascii_digit(c)) {
      buffer_.push_back(static_cast<char>(c));
      return kContinue;
    }
    // 2. Otherwise, if c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#); url
    //    is special and c is U+005C (\); or state override is given, then:
    if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') ||
        state_override_) {
      // 1. If buffer is not the empty string:
      if (!buffer_.empty()) {
        // 1. Let port be the mathematical integer value that is represented by buffer in
        //    radix-10 using ASCII digits for digits with values 0 through 9.
        // 2. If port is not a 16-bit unsigned integer, port-out-of-range validation
        //    error, return failure.
        std::uint32_t port = 0;
        for (char d : buffer_) {
          port = port * 10 + static_cast<std::uint32_t>(d - '0');
          if (port > 65535) return fail(ParseError::InvalidPortNumber);
        }
        // 3. Set url's port to null, if port is url's scheme's default port; otherwise to
        //    port.
        if (default_port(url_.scheme) == port) {
          url_.port.reset();
        } else {
          url_.port = static_cast<std::uint16_t>(port);
        }
        // 4. Set buffer to the empty string.
        buffer_.clear();
        // 5. If state override is given, then return.
        if (state_override_) return done();
      }
      // 2. If state override is given, then return failure.
      if (state_override_) return fail(ParseError::InvalidPortNumber);
      // 3. Set state to path start state and decrease pointer by 1.
      state_ = State::PathStart;
      --pointer_;
      return kContinue;
    }
    // 3. Otherwise, port-invalid validation error, return failure.
    return fail(ParseError::InvalidPortNumber);
  }

  // https://url.spec.whatwg.org/#file-state
  Step file_state(int c) {
    // 1. Set url's scheme to "file".
    set_scheme("file");
    // 2. Set url's host to the empty string.
    url_.set_host("");
    // 3. If c is U+002F (/) or U+005C (\), then set state to file slash state.
    if (c == '/' || c == '\\') {
      state_ = State::FileSlash;
      return kContinue;
    }
    // 4. Otherwise, if base is non-null and base's scheme is "file":
    if (base_ && base_->scheme == "file") {
      // 1. Set url's host to base's host, url's path to a clone of base's path, and url's
      //    query to base's query.
      url_.host = base_->host;
      url_.has_host = base_->has_host;
      url_.path = base_->path;
      url_.query = base_->query;
      url_.has_query = base_->has_query;
      if (c == '?') {
        // 2. If c is U+003F (?), then set url's query to the empty string and state to
        //    query state.
        url_.query.clear();
        url_.has_query = true;
        state_ = State::Query;
      } else if (c == '#') {
        // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty string and
        //    state to fragment state.
        url_.fragment.clear();
        url_.has_fragment = true;
        state_ = State::Fragment;
      } else if (c != kEof) {
        // 4. Otherwise, if c is not the EOF code point:
        // 1. Set url's query to null.
        url_.query.clear();
        url_.has_query = false;
        // 2. If the code point substring from pointer to the end of input does not start
        //    with a Windows drive letter, then shorten url's path.
        // 3. Otherwise: set url's path to « ».
        if (!starts_with_windows_drive_letter(from_pointer())) {
          shorten_path(url_);
        } else {
          url_.path.clear();
        }
        // 4. Set state to path state and decrease pointer by 1.
        state_ = State::Path;
        --pointer_;
      }
      return kContinue;
    }
    // 5. Otherwise, set state to path state, and decrease pointer by 1.
    state_ = State::Path;
    --pointer_;
    return kContinue;
  }

  // https://url.spec.whatwg.org/#file-slash-state
  Step file_slash_state(int c) {
    // 1. If c is U+002F (/) or U+005C (\), then set state to file host state.
    if (c == '/' || c == '\\') {
      state_ = State::FileHost;
      return kContinue;
    }
    // 2. Otherwise:
    // 1. If base is non-null and base's scheme is "file", then:
    if (base_ && base_->scheme == "file") {
      // 1. Set url's host to base's host.
      url_.host = base_->host;
      url_.has_host = base_->has_host;
      // 2. If the code point substring from pointer to the end of input does not start
      //    with a Windows drive letter and base's path[0] is a normalized Windows drive
      //    letter, then append base's path[0] to url's path.
      const auto base_first = first_path_segment(base_->path);
      if (!starts_with_windows_drive_letter(from_pointer()) &&
          is_normalized_windows_drive_letter(base_first)) {
        url_.path.push_back('/');
        url_.path.append(base_first);
      }
    }
    // 2. Set state to path state, and decrease pointer by 1.
    state_ = State::Path;
    --pointer_;
    return kContinue;
  }

  // https://url.spec.whatwg.org/#file-host-state
  Step file_host_state(int c) {
    // 1. If c is the EOF code point, U+002F (/), U+005C (\), U+003F (?), or U+0023 (#),
    //    then decrease pointer by 1 and then:
    if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
      --pointer_;
      if (!state_override_ && is_windows_drive_letter(buffer_)) {
        // 1. If state override is not given and buffer is a Windows drive letter, set
        //    state to path state. (buffer is kept for the path state.)
        state_ = State::Path;
      } else if (buffer_.empty()) {
        // 2. Otherwise, if buffer is the empty string, then: set url's host to the empty
        //    string; if state override is given, then return; set state to path start
        //    state.
        url_.set_host("");
        if (state_override_) return done();
        state_ = State::PathStart;
      } else {
        // 3. Otherwise: host parse buffer with url is not special; "localhost" becomes
        //    the empty host; set url's host; if state override is given, then return;
        //    set buffer to the empty string and state to path start state.
        url_.host.clear();
        if (auto r = host_parse(buffer_, !special(), url_.host); !r) return fail(r.error());
        if (url_.host == "localhost") url_.host.clear();
        url_.has_host = true;
        if (state_override_) return done();
        buffer_.clear();
        state_ = State::PathStart;
      }
      return kContinue;
    }
    // 2. Otherwise, append c to buffer.
    buffer_.push_back(static_cast<char>(c));
    return kContinue;
  }

  // https://url.spec.whatwg.org/#path-start-state
  Step path_start_state(int c) {
    if (special()) {
      // 1. If url is special, then: set state to path state; if c is neither U+002F (/)
      //    nor U+005C (\), then decrease pointer by 1.
      state_ = State::Path;
      if (c != '/' && c != '\\') --pointer_;
    } else if (!state_override_ && c == '?') {
      // 2. Otherwise, if state override is not given and c is U+003F (?), set url's query
      //    to the empty string and state to query state.
      url_.query.clear();
      url_.has_query = true;
      state_ = State::Query;
    } else if (!state_override_ && c == '#') {
      // 3. Otherwise, if state override is not given and c is U+0023 (#), set url's
      //    fragment to the empty string and state to fragment state.
      url_.fragment.clear();
      url_.has_fragment = true;
      state_ = State::Fragment;
    } else if (c != kEof) {
      // 4. Otherwise, if c is not the EOF code point: set state to path state; if c is
      //    not U+002F (/), then decrease pointer by 1.
      state_ = State::Path;
      if (c != '/') --pointer_;
    } else if (state_override_ && !url_.has_host) {
      // 5. Otherwise, if state override is given and url's host is null, append the empty
      //    string to url's path.
      url_.path.push_back('/');
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#path-state
  Step path_state(int c) {
    // 1. If c is the EOF code point or U+002F (/); url is special and c is U+005C (\); or
    //    state override is not given and c is U+003F (?) or U+0023 (#), then:
    const bool slash = c == '/' || (special() && c == '\\');
    if (c == kEof || slash || (!state_override_ && (c == '?' || c == '#'))) {
      if (is_double_dot_path_segment(buffer_)) {
        // 2. If buffer is a double-dot URL path segment, then: shorten url's path; if
        //    neither c is U+002F (/), nor url is special and c is U+005C (\), append the
        //    empty string to url's path.
        shorten_path(url_);
        if (!slash) url_.path.push_back('/');
      } else if (is_single_dot_path_segment(buffer_)) {
        // 3. Otherwise, if buffer is a single-dot URL path segment and if neither c is
        //    U+002F (/), nor url is special and c is U+005C (\), append the empty string
        //    to url's path.
        if (!slash) url_.path.push_back('/');
      } else {
        // 4. Otherwise, if buffer is not a single-dot URL path segment, then: if url's
        //    scheme is "file", url's path is empty, and buffer is a Windows drive letter,
        //    then replace the second code point in buffer with U+003A (:); append buffer
        //    to url's path.
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) {
          buffer_[1] = ':';
        }
        url_.path.push_back('/');
        url_.path.append(buffer_);
      }
      // 5. Set buffer to the empty string.
      buffer_.clear();
      if (c == '?') {
        // 6. If c is U+003F (?), then set url's query to the empty string and state to
        //    query state.
        url_.query.clear();
        url_.has_query = true;
        state_ = State::Query;
      } else if (c == '#') {
        // 7. If c is U+0023 (#), then set url's fragment to the empty string and state to
        //    fragment state.
        url_.fragment.clear();
        url_.has_fragment = true;
        state_ = State::Fragment;
      }
      return kContinue;
    }
    // 2. Otherwise, UTF-8 percent-encode c using the path percent-encode set and append
    //    the result to buffer.
    // NOTE: The run up to the next character that ends a segment is taken at once; each
    // byte of it would take this branch anyway.
    const auto stop = segment_run_end();
    utf8_percent_encode(input_.substr(pointer_, stop - pointer_), kPathSet, buffer_);
    pointer_ = static_cast<std::ptrdiff_t>(stop) - 1;
    return kContinue;
  }

  // End of the run of bytes from pointer that the path state only percent-encodes.
  std::size_t segment_run_end() const {
    const ByteSet& stops =
        special() ? (state_override_ ? kSpecialOverrideSegmentStops : kSpecialSegmentStops)
                  : (state_override_ ? kOverrideSegmentStops : kSegmentStops);
    std::size_t i = static_cast<std::size_t>(pointer_);
    while (i < input_.size() && !stops[static_cast<unsigned char>(input_[i])]) ++i;
    return i;
  }

  // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
  Step opaque_path_state(int c) {
    if (c == '?') {
      // 1. If c is U+003F (?), then set url's query to the empty string and state to
      //    query state.
      url_.query.clear();
      url_.has_query = true;
      state_ = State::Query;
    } else if (c == '#') {
      // 2. Otherwise, if c is U+0023 (#), then set url's fragment to the empty string and
      //    state to fragment state.
      url_.fragment.clear();
      url_.has_fragment = true;
      state_ = State::Fragment;
    } else if (c == ' ') {
      // 3. Otherwise, if c is U+0020 SPACE: if remaining starts with U+003F (?) or
      //    U+0023 (#), then append "%20" to url's path; otherwise, append U+0020 SPACE.
      const auto rest = remaining();
      if (rest.starts_with('?') || rest.starts_with('#')) {
        url_.path.append("%20");
      } else {
        url_.path.push_back(' ');
      }
    } else if (c != kEof) {
      // 4. Otherwise, if c is not the EOF code point: UTF-8 percent-encode c using the C0
      //    control percent-encode set and append the result to url's path.
      percent_encode_append(static_cast<char>(c), kC0ControlSet, url_.path);
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#query-state
  Step query_state(int c) {
    // 1. (Encodings other than UTF-8 are not supported.)
    // 2. If state override is not given and c is U+0023 (#), or c is the EOF code point:
    //    percent-encode buffer with the special-query percent-encode set if url is
    //    special, otherwise the query percent-encode set, and append it to url's query;
    //    if c is U+0023 (#), set url's fragment to the empty string and state to
    //    fragment state.
    // 3. Otherwise, if c is not the EOF code point: append c to buffer.
    // NOTE: With UTF-8 the encoding is byte by byte, so the run up to the end of the
    // query is encoded straight into url's query instead of going through buffer.
    if (c == kEof) return kContinue;
    std::size_t stop = input_.size();
    if (!state_override_) {
      const auto hash = input_.find('#', pointer_);
      if (hash != std::string_view::npos) stop = hash;
    }
    utf8_percent_encode(input_.substr(pointer_, stop - pointer_),
                        special() ? kSpecialQuerySet : kQuerySet, url_.query);
    if (stop < input_.size()) {
      url_.fragment.clear();
      url_.has_fragment = true;
      state_ = State::Fragment;
    }
    pointer_ = static_cast<std::ptrdiff_t>(stop);
    return kContinue;
  }

  // https://url.spec.whatwg.org/#fragment-state
  Step fragment_state(int c) {
    // 1. If c is not the EOF code point: UTF-8 percent-encode c using the fragment
    //    percent-encode set and append the result to url's fragment.
    if (c == kEof) return kContinue;
    utf8_percent_encode(input_.substr(pointer_), kFragmentSet, url_.fragment);
    pointer_ = static_cast<std::ptrdiff_t>(input_.size());
    return kContinue;
  }

  std::string_view input_;
  const Record* base_;
  Record& url_;
  std::optional<State> state_override_;
  std::string& buffer_;
  State state_;
  std::ptrdiff_t pointer_ = 0;
  bool special_;
  Result result_ = OverrideResult::Changed;
  bool at_sign_seen_ = false, inside_brackets_ = false, password_token_seen_ = false;
};

bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_ascii_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}
constexpr ByteSet kTabOrNewline = byte_set("\t\n\r");

}  // namespace

std::expected<OverrideResult, ParseError> run_basic_url_parser(
    std::string_view input, const Record* base, Record& url, std::optional<State> state_override) {
  thread_local std::string cleaned;
  thread_local std::string buffer;
  // 1. If url is not given: set url to a new URL; remove any leading and trailing C0
  //    control or space from input.
  if (!state_override) {
    url.clear();
    std::size_t begin = 0, end = input.size();
    while (begin < end && is_c0_control_or_space(input[begin])) ++begin;
    while (end > begin && is_c0_control_or_space(input[end - 1])) --end;
    input = input.substr(begin, end - begin);
  }
  // 2. If input contains any ASCII tab or newline, invalid-URL-unit validation error.
  // 3. Remove all ASCII tab or newline from input.
  bool has_tab_or_newline = false;
  for (char ch : input) has_tab_or_newline |= kTabOrNewline[static_cast<unsigned char>(ch)];
  if (has_tab_or_newline) {
    std::string stripped;
    stripped.reserve(input.size());
    for (char ch : input) {
      if (!is_ascii_tab_or_newline(ch)) stripped.push_back(ch);
    }
    cleaned = std::move(stripped);
    input = cleaned;
  }
  // 4.-9. State, encoding (always UTF-8 here), buffer, flags and pointer live in the
  //       parser object.
  BasicUrlParser parser(input, base, url, state_override, buffer);
  return parser.run();
}

void Record::clear() {
  scheme.clear();
  username.clear();
  password.clear();
  host.clear();
  has_host = false;
  port.reset();
  has_opaque_path = false;
  path.clear();
  query.clear();
  has_query = false;
  fragment.clear();
  has_fragment = false;
}

}  // namespace url::detail
