#include "exportordner/filename.h"

#include "unicode/codec.h"

namespace exportordner {

namespace {

std::size_t units_of(std::string_view text, const FileNameRules& rules) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    unicode::DecodedCodePoint c = unicode::decode_utf8(text, i);
    units += rules.units(c.code_point);
    i += c.length;
  }
  return units;
}

// Drops the characters that may not end a name from its end.
void trim_end(std::string& name, const FileNameRules& rules) {
  if (!rules.may_end_name) return;
  std::size_t end = 0;
  for (std::size_t i = 0; i < name.size();) {
    unicode::DecodedCodePoint c = unicode::decode_utf8(name, i);
    i += c.length;
    if (rules.may_end_name(c.code_point)) end = i;
  }
  name.resize(end);
}

bool names_nothing(std::string_view name) {
  return name.empty() || name == "." || name == "..";
}

}  // namespace

SplitName split_extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string_view cut_to_units(std::string_view text, std::size_t max_units,
                              const FileNameRules& rules) {
  std::size_t units = 0, end = 0;
  while (end < text.size()) {
    unicode::DecodedCodePoint c = unicode::decode_utf8(text, end);
    units += rules.units(c.code_point);
    if (units > max_units) break;
    end += c.length;
  }
  return text.substr(0, end);
}

std::string fit_name(std::string_view stem, std::string_view tail, const FileNameRules& rules) {
  const std::size_t tail_units = units_of(tail, rules);
  std::string name;
  if (!stem.empty() &&
      tail_units + rules.units(unicode::decode_utf8(stem, 0).code_point) <= rules.max_units) {
    name = cut_to_units(stem, rules.max_units - tail_units, rules);
    name += tail;
  } else {
    name = stem;
    name += tail;
    name.resize(cut_to_units(name, rules.max_units, rules).size());
  }
  return name;
}

std::string safe_file_name(std::string_view suggested, const FileNameRules& rules) {
  // The last component, as text; what may not stand in a name becomes "_", and what
  // may not end one goes from its end.
  const std::string text = unicode::to_scalar_value_string(suggested);
  std::string name;
  for (std::size_t i = 0; i < text.size();) {
    unicode::DecodedCodePoint c = unicode::decode_utf8(text, i);
    if (rules.separator(c.code_point))
      name.clear();
    else if (!rules.allowed(c.code_point))
      name += '_';
    else
      name.append(text, i, c.length);
    i += c.length;
  }
  trim_end(name, rules);
  // A name that names nothing, or the folder itself or its parent once joined to it.
  if (names_nothing(name)) return std::string(NAME_OHNE_NAMEN);
  // A name the platform keeps for itself.
  if (rules.reserved && rules.reserved(name)) name.insert(0, 1, '_');
  // Within the file system's limit, the extension kept.
  auto [stem, extension] = split_extension(name);
  std::string tail;
  if (extension) tail.append(".").append(*extension);
  std::string fitted = fit_name(stem, tail, rules);
  trim_end(fitted, rules);
  if (names_nothing(fitted)) return std::string(NAME_OHNE_NAMEN);
  return fitted;
}

}  // namespace exportordner
