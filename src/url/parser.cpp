// https://url.spec.whatwg.org/#concept-basic-url-parser
//
// The state machine walks UTF-8 bytes rather than code points. Every code point the
// states compare against is ASCII, and a non-ASCII code point is only ever appended or
// percent-encoded, which gives the same bytes either way. A "code point length" below is
// therefore a byte length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "unicode/codec.h"
#include "url/ascii.h"
#include "url/percent_encode.h"
#include "url/record.h"
#include "url/thread_scratch.h"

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
void shorten_path(Record& url, bool is_file) {
  // 1. Assert: url does not have an opaque path.
  // 2. Let path be url's path.
  // 3. If url's scheme is "file", path's size is 1, and path[0] is a normalized Windows
  //    drive letter, then return.
  if (is_file && url.path.size() == 3 && url.path.rfind('/') == 0 &&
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
// The code points the authority state looks at (those that end the authority, and those
// that end the userinfo or the host), and those the host state looks at.
constexpr ByteSet kAuthorityLooks = byte_set("/?#@:[]");
constexpr ByteSet kSpecialAuthorityLooks = byte_set("/?#@:[]\\");
constexpr ByteSet kHostEnds = byte_set(":/?#[]");
constexpr ByteSet kSpecialHostEnds = byte_set(":/?#[]\\");
// For the path state, by special-ness and state override: the bytes that end a path
// segment, those in the path percent-encode set and the others.
enum SegmentByte : unsigned char { kPlain, kEncoded, kEndsSegment };
using SegmentTable = std::array<unsigned char, 256>;
constexpr SegmentTable segment_table(std::string_view ends) {
  SegmentTable table{};
  for (int b = 0; b < 256; ++b) table[b] = kPathSet[b] ? kEncoded : kPlain;
  for (char e : ends) table[static_cast<unsigned char>(e)] = kEndsSegment;
  return table;
}
constexpr SegmentTable kSegment = segment_table("/?#");
constexpr SegmentTable kSpecialSegment = segment_table("/?#\\");
constexpr SegmentTable kOverrideSegment = segment_table("/");
constexpr SegmentTable kSpecialOverrideSegment = segment_table("/\\");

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
        scheme_kind_(scheme_kind(url.scheme)),
        base_scheme_kind_(base ? scheme_kind(base->scheme) : SchemeKind::NotSpecial),
        base_is_file_(base_scheme_kind_ == SchemeKind::File) {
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
  // url's scheme only changes through set_scheme() and in the scheme state, which keep
  // its kind beside it.
  bool special() const { return scheme_kind_ != SchemeKind::NotSpecial; }
  bool is_file() const { return scheme_kind_ == SchemeKind::File; }
  void set_scheme(std::string_view scheme, SchemeKind kind) {
    url_.scheme.assign(scheme);
    scheme_kind_ = kind;
  }
  Step fail(ParseError e) {
    result_ = std::unexpected(e);
    return Step::Stop;
  }
  Step done(OverrideResult r = OverrideResult::Changed) {
    result_ = r;
    return Step::Stop;
  }

  // "Set state to next and decrease pointer by 1": the state machine would run next on
  // the same c straight away, so it is run here directly.
  Step reconsume(State next, int c) {
    state_ = next;
    return dispatch(c);
  }

  static void assign_lowercased(std::string& out, std::string_view s) {
    out.assign(s);
    for (char& ch : out) ch = to_ascii_lower(static_cast<unsigned char>(ch));
  }

  // https://url.spec.whatwg.org/#scheme-start-state
  Step scheme_start_state(int c) {
    // 1. If c is an ASCII alpha, append c, lowercased, to buffer, and set state to scheme
    //    state.
    // NOTE: buffer would only ever hold the scheme here: the run of input from this code
    // point to the U+003A (:), lowercased. The parser keeps where the run starts and
    // lowercases it once, into url's scheme (or buffer, under a state override).
    if (is_ascii_alpha(c)) {
      scheme_begin_ = static_cast<std::size_t>(pointer_);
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
      while (i < input_.size() && is_scheme_code_point(static_cast<unsigned char>(input_[i]))) ++i;
      pointer_ = static_cast<std::ptrdiff_t>(i) - 1;
      return kContinue;
    }
    // 2. Otherwise, if c is U+003A (:), then:
    if (c == ':') {
      const std::string_view scheme =
          input_.substr(scheme_begin_, static_cast<std::size_t>(pointer_) - scheme_begin_);
      // 1. If state override is given, then:
      if (state_override_) {
        assign_lowercased(buffer_, scheme);
        // 1. If url's scheme is a special scheme and buffer is not a special scheme, then
        //    return. (And the converse.)
        if (special() != (scheme_kind(buffer_) != SchemeKind::NotSpecial)) {
          return done(OverrideResult::Unchanged);
        }
        // 3. If url includes credentials or has a non-null port, and buffer is "file",
        //    then return.
        if ((url_.includes_credentials() || url_.port) && buffer_ == "file") {
          return done(OverrideResult::Unchanged);
        }
        // 4. If url's scheme is "file" and its host is an empty host, then return.
        if (is_file() && url_.has_host && url_.host.empty()) {
          return done(OverrideResult::Unchanged);
        }
      }
      // 2. Set url's scheme to buffer.
      assign_lowercased(url_.scheme, scheme);
      scheme_kind_ = scheme_kind(url_.scheme);
      // 3. If state override is given, then: if url's port is url's scheme's default
      //    port, then set url's port to null. Return.
      if (state_override_) {
        if (url_.port && url_.port == default_port(scheme_kind_)) url_.port.reset();
        return done();
      }
      // 4. Set buffer to the empty string.
      buffer_.clear();
      if (is_file()) {
        // 5. If url's scheme is "file", set state to file state.
        state_ = State::File;
      } else if (special() && base_ && base_scheme_kind_ == scheme_kind_) {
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
      set_scheme(base_->scheme, base_scheme_kind_);
      url_.path = base_->path;
      url_.has_opaque_path = true;
      url_.query = base_->query;
      url_.has_query = base_->has_query;
      url_.fragment.clear();
      url_.has_fragment = true;
      state_ = State::Fragment;
    } else if (!base_is_file_) {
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
    set_scheme(base_->scheme, base_scheme_kind_);
    // 3. If c is U+002F (/), then set state to relative slash state.
    // 4. Otherwise, if url is special and c is U+005C (\), set state to relative slash
    //    state.
    if (c == '/' || (special() && c == '\\')) {
      state_ = State::RelativeSlash;
    } else {
      // 5. Otherwise:
      // 1. Set url's username, password, host, port, path (a clone) and query to base's.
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
        // 4. Otherwise, if c is not the EOF code point:
        // 1. Set url's query to null.
        url_.query.clear();
        url_.has_query = false;
        // 2. Shorten url's path.
        shorten_path(url_, is_file());
        // 3. Set state to path state and decrease pointer by 1.
        state_ = State::Path;
        --pointer_;
      }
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
      state_ = State::SpecialAuthorityIgnoreSlashes;
      return kContinue;
    }
    // 2. Otherwise, set state to special authority ignore slashes state and decrease
    //    pointer by 1.
    return reconsume(State::SpecialAuthorityIgnoreSlashes, c);
  }

  // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
  Step special_authority_ignore_slashes_state(int c) {
    // 1. If c is neither U+002F (/) nor U+005C (\), then set state to authority state and
    //    decrease pointer by 1.
    // 2. Otherwise, special-scheme-missing-following-solidus validation error.
    if (c != '/' && c != '\\') return reconsume(State::Authority, c);
    return kContinue;
  }

  // https://url.spec.whatwg.org/#authority-state
  Step authority_state(int /*c*/) {
    // NOTE: Up to the code point that ends the authority (the EOF code point, U+002F (/),
    // U+003F (?), U+0023 (#), or U+005C (\) if url is special), this state only appends
    // to buffer, and at each U+0040 (@) hands buffer to url's username and password. So
    // the steps run once for the whole authority: everything before its last U+0040 (@)
    // goes to username and password, as the @s between turn into "%40" either way (the
    // userinfo percent-encode set holds U+0040 (@)); the host follows the last one. The
    // same scan finds where the host state will stop: the first U+003A (:) outside
    // brackets after the last U+0040 (@), or the end of the authority.
    const auto begin = static_cast<std::size_t>(pointer_);
    const ByteSet& looks = special() ? kSpecialAuthorityLooks : kAuthorityLooks;
    std::size_t end = begin, last_at = std::string_view::npos, colon = std::string_view::npos;
    bool inside_brackets = false;
    for (; end < input_.size(); ++end) {
      const char ch = input_[end];
      if (!looks[static_cast<unsigned char>(ch)]) continue;
      if (ch == '@') {
        last_at = end;
        inside_brackets = false;
        colon = std::string_view::npos;
      } else if (ch == '[') {
        inside_brackets = true;
      } else if (ch == ']') {
        inside_brackets = false;
      } else if (ch == ':') {
        if (!inside_brackets && colon == std::string_view::npos) colon = end;
      } else {
        break;
      }
    }
    std::size_t host_start = begin;
    // 1. If c is U+0040 (@), then:
    if (last_at != std::string_view::npos) {
      // 1. Invalid-credentials validation error.
      // 2. If atSignSeen is true, then prepend "%40" to buffer.
      // 3. Set atSignSeen to true.
      at_sign_seen_ = true;
      // 4. For each codePoint in buffer: the first ":" switches to the password;
      //    everything else is UTF-8 percent-encoded with the userinfo percent-encode set
      //    and appended to the username or the password.
      // 5. Set buffer to the empty string.
      const std::string_view userinfo = input_.substr(begin, last_at - begin);
      const auto split = userinfo.find(':');
      utf8_percent_encode(userinfo.substr(0, split), kUserinfoSet, url_.username);
      if (split != std::string_view::npos) {
        password_token_seen_ = true;
        utf8_percent_encode(userinfo.substr(split + 1), kUserinfoSet, url_.password);
      }
      host_start = last_at + 1;
    }
    // 2. Otherwise, if c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#), or
    //    url is special and c is U+005C (\), then:
    // NOTE: The scan above stopped at such a code point, so these steps always run here.
    {
      // 1. If atSignSeen is true and buffer is the empty string, host-missing validation
      //    error, return failure.
      if (at_sign_seen_ && host_start == end) return fail(ParseError::EmptyHost);
      // 2. Decrease pointer by buffer's code point length + 1, set buffer to the empty
      //    string, and set state to host state.
      pointer_ = static_cast<std::ptrdiff_t>(host_start) - 1;
      state_ = State::Host;
      host_end_ = colon == std::string_view::npos ? end : colon;
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#host-state
  Step host_state(int c) {
    // 1. If state override is given and url's scheme is "file", then decrease pointer by
    //    1 and set state to file host state.
    if (state_override_ && is_file()) {
      --pointer_;
      state_ = State::FileHost;
      return kContinue;
    }
    // NOTE: Until a U+003A (:) outside brackets or a code point that ends the host, step
    // 4 only appends c to buffer and tracks the brackets. That run is taken at once and
    // handed to the host parser as a slice of input; buffer is empty here, as every state
    // that leads here leaves it so. After the authority state, its scan has found the end
    // of the run already.
    const auto begin = static_cast<std::size_t>(pointer_);
    std::size_t end = host_end_;
    if (end == std::string_view::npos) {
      const ByteSet& ends = special() ? kSpecialHostEnds : kHostEnds;
      for (end = begin; end < input_.size(); ++end) {
        const char ch = input_[end];
        if (!ends[static_cast<unsigned char>(ch)]) continue;
        // 4. Otherwise: if c is U+005B ([), set insideBrackets to true; if c is U+005D
        //    (]), set insideBrackets to false; append c to buffer.
        if (ch == '[') {
          inside_brackets_ = true;
        } else if (ch == ']') {
          inside_brackets_ = false;
        } else if (ch != ':' || !inside_brackets_) {
          break;
        }
      }
    }
    host_end_ = std::string_view::npos;
    const std::string_view host = input_.substr(begin, end - begin);
    pointer_ = static_cast<std::ptrdiff_t>(end);
    c = end < input_.size() ? static_cast<unsigned char>(input_[end]) : kEof;
    // 2. Otherwise, if c is U+003A (:) and insideBrackets is false, then:
    if (c == ':') {
      // 1. If buffer is the empty string, host-missing validation error, return failure.
      if (host.empty()) return fail(ParseError::EmptyHost);
      // 2. If state override is given and state override is hostname state, then return
      //    failure.
      // NOTE: The standard names no kind for this failure; a ":" is a character a
      // hostname cannot hold, so it reports as one.
      if (state_override_ == State::Hostname) return fail(ParseError::InvalidDomainCharacter);
      // 3. Let host be the result of host parsing buffer with url is not special.
      // 4. If host is failure, then return failure.
      // 5. Set url's host to host, buffer to the empty string, and state to port state.
      if (auto r = set_host(host); !r) return fail(r.error());
      state_ = State::Port;
      return kContinue;
    }
    // 3. Otherwise, if c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#), or
    //    url is special and c is U+005C (\), then decrease pointer by 1, and:
    // 1. If url is special and buffer is the empty string, host-missing validation
    //    error, return failure.
    if (special() && host.empty()) return fail(ParseError::EmptyHost);
    // 2. Otherwise, if state override is given, buffer is the empty string, and either
    //    url includes credentials or url's port is non-null, then return failure.
    if (state_override_ && host.empty() && (url_.includes_credentials() || url_.port)) {
      return fail(ParseError::EmptyHost);
    }
    // 3-5. Host parse buffer, set url's host, buffer to the empty string, and state to
    //      path start state.
    if (auto r = set_host(host); !r) return fail(r.error());
    // 6. If state override is given, then return.
    if (state_override_) return done();
    return reconsume(State::PathStart, c);
  }

  std::expected<void, ParseError> set_host(std::string_view host) {
    // The record is thrown away on failure, so the host is parsed straight into it.
    url_.host.clear();
    if (auto r = host_parse(host, !special(), url_.host); !r) return r;
    url_.has_host = true;
    return {};
  }

  // https://url.spec.whatwg.org/#port-state
  Step port_state(int c) {
    // 1. If c is an ASCII digit, append c to buffer.
    if (is_ascii_digit(c)) {
      // NOTE: The whole run of digits is taken at once.
      const auto begin = static_cast<std::size_t>(pointer_);
      std::size_t end = begin + 1;
      while (end < input_.size() && is_ascii_digit(static_cast<unsigned char>(input_[end]))) ++end;
      // NOTE: buffer only ever holds the digits here, which are a slice of input.
      // A digit before begin would have been taken with this run.
      port_digits_ = input_.substr(begin, end - begin);
      pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
      return kContinue;
    }
    // 2. Otherwise, if c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#); url
    //    is special and c is U+005C (\); or state override is given, then:
    if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') ||
        state_override_) {
      // 1. If buffer is not the empty string:
      if (!port_digits_.empty()) {
        // 1. Let port be the mathematical integer value that is represented by buffer in
        //    radix-10 using ASCII digits for digits with values 0 through 9.
        // 2. If port is not a 16-bit unsigned integer, port-out-of-range validation
        //    error, return failure.
        std::uint32_t port = 0;
        for (char d : port_digits_) {
          port = port * 10 + static_cast<std::uint32_t>(d - '0');
          if (port > 65535) return fail(ParseError::InvalidPortNumber);
        }
        // 3. Set url's port to null, if port is url's scheme's default port; otherwise to
        //    port.
        if (default_port(scheme_kind_) == port) {
          url_.port.reset();
        } else {
          url_.port = static_cast<std::uint16_t>(port);
        }
        // 4. Set buffer to the empty string.
        port_digits_ = {};
        // 5. If state override is given, then return.
        if (state_override_) return done();
      }
      // 2. If state override is given, then return failure.
      if (state_override_) return fail(ParseError::InvalidPortNumber);
      // 3. Set state to path start state and decrease pointer by 1.
      return reconsume(State::PathStart, c);
    }
    // 3. Otherwise, port-invalid validation error, return failure.
    return fail(ParseError::InvalidPortNumber);
  }

  // https://url.spec.whatwg.org/#file-state
  Step file_state(int c) {
    // 1. Set url's scheme to "file".
    set_scheme("file", SchemeKind::File);
    // 2. Set url's host to the empty string.
    url_.set_host("");
    // 3. If c is U+002F (/) or U+005C (\), then set state to file slash state.
    if (c == '/' || c == '\\') {
      state_ = State::FileSlash;
      return kContinue;
    }
    // 4. Otherwise, if base is non-null and base's scheme is "file":
    if (base_is_file_) {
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
          shorten_path(url_, is_file());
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
    if (base_is_file_) {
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
      if (c != '/' && c != '\\') return reconsume(State::Path, c);
      state_ = State::Path;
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
      if (c != '/') return reconsume(State::Path, c);
      state_ = State::Path;
    } else if (state_override_ && !url_.has_host) {
      // 5. Otherwise, if state override is given and url's host is null, append the empty
      //    string to url's path.
      url_.path.push_back('/');
    }
    return kContinue;
  }

  // https://url.spec.whatwg.org/#path-state
  Step path_state(int c) {
    // NOTE: The state runs segment after segment here instead of returning to the state
    // machine after each: after a U+002F (/) (or U+005C (\)) it would come back to this
    // state with the next code point anyway. Each segment is percent-encoded straight into
    // url's path after its "/" and taken back out if it turns out to be a single-dot or
    // double-dot segment, instead of going through buffer; only a Windows drive letter
    // that the file host state left in buffer starts a segment there.
    std::size_t segment_start = url_.path.size();
    bool open = false;  // whether url's path ends in the segment being read
    if (!buffer_.empty()) {
      url_.path.push_back('/');
      url_.path.append(buffer_);
      buffer_.clear();
      open = true;
    }
    for (;;) {
      // 1. If c is the EOF code point or U+002F (/); url is special and c is U+005C (\);
      //    or state override is not given and c is U+003F (?) or U+0023 (#), then:
      const bool slash = c == '/' || (special() && c == '\\');
      if (c == kEof || slash || (!state_override_ && (c == '?' || c == '#'))) {
        if (!open) url_.path.push_back('/');
        const std::string_view segment = std::string_view(url_.path).substr(segment_start + 1);
        // Every single-dot and double-dot segment starts with "." or "%".
        const bool maybe_dots = !segment.empty() && (segment[0] == '.' || segment[0] == '%');
        if (maybe_dots && is_double_dot_path_segment(segment)) {
          // 2. If buffer is a double-dot URL path segment, then: shorten url's path; if
          //    neither c is U+002F (/), nor url is special and c is U+005C (\), append
          //    the empty string to url's path.
          url_.path.resize(segment_start);
          shorten_path(url_, is_file());
          if (!slash) url_.path.push_back('/');
        } else if (maybe_dots && is_single_dot_path_segment(segment)) {
          // 3. Otherwise, if buffer is a single-dot URL path segment and if neither c is
          //    U+002F (/), nor url is special and c is U+005C (\), append the empty
          //    string to url's path.
          url_.path.resize(segment_start);
          if (!slash) url_.path.push_back('/');
        } else if (is_file() && segment_start == 0 && is_windows_drive_letter(segment)) {
          // 4. Otherwise, if buffer is not a single-dot URL path segment, then: if url's
          //    scheme is "file", url's path is empty, and buffer is a Windows drive
          //    letter, then replace the second code point in buffer with U+003A (:);
          //    append buffer to url's path.
          url_.path[2] = ':';
        }
        // 5. Set buffer to the empty string.
        open = false;
        if (c == '?') {
          // 6. If c is U+003F (?), then set url's query to the empty string and state to
          //    query state.
          url_.query.clear();
          url_.has_query = true;
          state_ = State::Query;
          return kContinue;
        }
        if (c == '#') {
          // 7. If c is U+0023 (#), then set url's fragment to the empty string and state
          //    to fragment state.
          url_.fragment.clear();
          url_.has_fragment = true;
          state_ = State::Fragment;
          return kContinue;
        }
        if (c == kEof) {
          return kContinue;
        }
        ++pointer_;
        c = static_cast<std::size_t>(pointer_) < input_.size()
                ? static_cast<unsigned char>(input_[pointer_])
                : kEof;
        segment_start = url_.path.size();
        continue;
      }
      // 2. Otherwise, UTF-8 percent-encode c using the path percent-encode set and append
      //    the result to buffer.
      // NOTE: The run up to the next character that ends a segment is taken at once; each
      // byte of it would take this branch anyway.
      const auto stop = encode_segment_run(!open);
      open = true;
      pointer_ = static_cast<std::ptrdiff_t>(stop);
      c = stop < input_.size() ? static_cast<unsigned char>(input_[stop]) : kEof;
    }
  }

  // UTF-8 percent-encodes the run of bytes from pointer that the path state only
  // percent-encodes into url's path, in one pass; returns where the run ends.
  std::size_t encode_segment_run(bool slash_first) {
    const SegmentTable& table = special()
                                    ? (state_override_ ? kSpecialOverrideSegment : kSpecialSegment)
                                    : (state_override_ ? kOverrideSegment : kSegment);
    const auto begin = static_cast<std::size_t>(pointer_);
    std::size_t end = begin;
    unsigned kinds = 0;
    for (unsigned kind; end < input_.size() &&
                        (kind = table[static_cast<unsigned char>(input_[end])]) != kEndsSegment;
         ++end) {
      kinds |= kind;
    }
    // The "/" that starts the segment and the run, written in one go: three bytes for each
    // byte to encode at most.
    const std::size_t old = url_.path.size();
    const std::size_t most = old + (slash_first ? 1 : 0) + (kinds ? 3 : 1) * (end - begin);
    url_.path.resize_and_overwrite(most, [&](char* const p, std::size_t) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      char* o = p + old;
      if (slash_first) *o++ = '/';
      if (!kinds) {
        std::memcpy(o, input_.data() + begin, end - begin);
        o += end - begin;
      } else {
        for (std::size_t i = begin; i < end; ++i) {
          const auto b = static_cast<unsigned char>(input_[i]);
          if (table[b] == kPlain) {
            *o++ = static_cast<char>(b);
          } else {
            *o++ = '%';
            *o++ = kHex[b >> 4];
            *o++ = kHex[b & 0xF];
          }
        }
      }
      return static_cast<std::size_t>(o - p);
    });
    return end;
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
  SchemeKind scheme_kind_;
  SchemeKind base_scheme_kind_;
  bool base_is_file_;
  Result result_ = OverrideResult::Changed;
  bool at_sign_seen_ = false, inside_brackets_ = false, password_token_seen_ = false;
  // Where the host state stops, when the authority state has found it.
  std::size_t host_end_ = std::string_view::npos;
  // The port state's buffer.
  std::string_view port_digits_;
  // Where the scheme starts in input.
  std::size_t scheme_begin_ = 0;
};

bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_ascii_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

namespace {

// What one pass over the input learns: whether it holds a byte above U+007F (so the
// UTF-8 check has work) and whether it holds an ASCII tab or newline.
struct InputScan {
  bool non_ascii = false;
  bool tab_or_newline = false;
};

InputScan scan_input(std::string_view input) {
  // Eight bytes at a time: high bits for non-ASCII, and whether any byte is below 0x0E,
  // which every tab or newline is; only then are the bytes looked at one by one.
  constexpr std::uint64_t kHigh = 0x8080808080808080u, kBelow = 0x0E0E0E0E0E0E0E0Eu;
  std::uint64_t any = 0, low = 0;
  std::size_t i = 0;
  for (std::uint64_t word; i + 8 <= input.size(); i += 8) {
    std::memcpy(&word, input.data() + i, 8);
    any |= word;
    low |= (word - kBelow) & ~word;
  }
  InputScan scan;
  for (; i < input.size(); ++i) {
    const auto b = static_cast<unsigned char>(input[i]);
    any |= b;
    low |= b < 0x0E ? 0x80 : 0;
  }
  scan.non_ascii = (any & kHigh) != 0;
  if (low & kHigh) {
    for (char ch : input) scan.tab_or_newline |= is_ascii_tab_or_newline(ch);
  }
  return scan;
}

}  // namespace

std::expected<OverrideResult, ParseError> run_basic_url_parser(
    std::string_view input, const Record* base, Record& url, std::optional<State> state_override) {
  std::string& decoded = thread_scratch<std::string, Scratch::ParserScalarValues>();
  std::string& cleaned = thread_scratch<std::string, Scratch::ParserCleaned>();
  std::string& buffer = thread_scratch<std::string, Scratch::ParserBuffer>();
  // 1. If url is not given: set url to a new URL; remove any leading and trailing C0
  //    control or space from input.
  if (!state_override) {
    url.clear();
    std::size_t begin = 0, end = input.size();
    while (begin < end && is_c0_control_or_space(input[begin])) ++begin;
    while (end > begin && is_c0_control_or_space(input[end - 1])) --end;
    input = input.substr(begin, end - begin);
  }
  // NOTE: input arrives as UTF-8 bytes, not yet a scalar value string. It becomes one
  // here, after the trimming (which only drops ASCII bytes at the ends, so it gives the
  // same either way) and before the tab and newline removal (which does not: a tab can
  // split an ill-formed sequence). One pass tells which of the two has any work.
  const InputScan scan = scan_input(input);
  if (scan.non_ascii) input = unicode::to_scalar_value_string(input, decoded);
  // 2. If input contains any ASCII tab or newline, invalid-URL-unit validation error.
  // 3. Remove all ASCII tab or newline from input.
  if (scan.tab_or_newline) {
    cleaned.clear();
    for (char ch : input) {
      if (!is_ascii_tab_or_newline(ch)) cleaned.push_back(ch);
    }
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
