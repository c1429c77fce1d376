// The URL library's scratch slots; the objects are kept by the Unicode layer's thread_scratch.
#pragma once

#include "unicode/thread_scratch.h"

namespace url::detail {

// Every place of the URL library that keeps a scratch object, one slot each: two places
// that shared one would overwrite each other's object in the middle of a parse.
enum class Scratch {
  ParserScalarValues,  // parser.cpp: the input as a scalar value string
  ParserCleaned,       // parser.cpp: the input without ASCII tab or newline
  ParserBuffer,        // parser.cpp: the parser's buffer
  ShortcutHost,        // url.cpp: the host of the shortcut parse
  Record,              // url.cpp: the record a parse fills
  BaseRecord,          // url.cpp: the base URL as a record
  HostDomain,          // host.cpp: the domain, percent-decoded
};

using unicode::detail::thread_scratch;

}  // namespace url::detail
