/*
 * Builds a tool's JSON Schema and checks a call's arguments, both from the same ArgumentSpec
 * table. PropertySchema and CheckOne each switch on the kind, so a new kind or a changed rule
 * belongs in both. CheckArguments looks at the shape, then the names, then each value, and gives
 * back the first reason found. NumberArgument and KeysArgument read values out afterwards and
 * count on that check having passed.
 */
#include "uMcpArguments.h"

#include <cctype>

#include "texts/uTextCatalogue.h"

using nlohmann::json;

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

json PropertySchema(const ArgumentSpec& s) {
  json p = {{"description", s.Description}};
  switch (s.Kind) {
    case ArgumentKind::Integer:
      p["type"] = "integer";
      p["minimum"] = s.Min;
      p["maximum"] = s.Max;
      break;
    // The pattern covers only how a text number is written; whether it lies in Min..Max is tested
    // in CheckOne once it is parsed. It lists the forms ParseUserNumber reads, so the two change
    // together.
    case ArgumentKind::Number:
      p["anyOf"] = json::array({{{"type", "integer"}, {"minimum", s.Min}, {"maximum", s.Max}},
                                {{"type", "string"}, {"pattern", "^(0[xX][0-9A-Fa-f]+|\\$[0-9A-Fa-f]+|[0-9A-Fa-f]+[hH]|[0-9]+)$"}}});
      break;
    case ArgumentKind::Address:
      p["anyOf"] = json::array({{{"type", "integer"}, {"minimum", 0}, {"maximum", 65535}},
                                {{"type", "string"}, {"minLength", 1}}});
      break;
    case ArgumentKind::Text:
      p["type"] = "string";
      p["maxLength"] = s.MaxLength;
      break;
    case ArgumentKind::Boolean: p["type"] = "boolean"; break;
    case ArgumentKind::Choice:
      p["type"] = "string";
      // Set to an array first, so that an empty Choices gives an empty list and not null.
      p["enum"] = json::array();
      for (const char* c : s.Choices) p["enum"].push_back(c);
      break;
    case ArgumentKind::Keys:
      p["anyOf"] = json::array({{{"type", "string"}, {"minLength", 1}},
                                {{"type", "array"}, {"items", {{"type", "string"}}}, {"minItems", 1}, {"maxItems", s.Max}}});
      break;
  }
  return p;
}

// Counts the bytes that do not continue a character (those not of the form 10xxxxxx), since a
// schema's maxLength counts characters: "é" is the two bytes C3 A9 and counts as one.
size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::optional<std::string> CheckOne(const std::string& tool, const ArgumentSpec& s, const json& v) {
  const std::string from = std::to_string(s.Min), to = std::to_string(s.Max);
  auto integerIn = [&](const json& j) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(s.Max) && s.Max >= 0;
    const int64_t n = j.get<int64_t>();
    return n >= s.Min && n <= s.Max;
  };
  switch (s.Kind) {
    case ArgumentKind::Integer:
      if (!integerIn(v)) return Text(TextId::McpArgumentNotInteger, {tool, s.Name, from, to});
      return std::nullopt;
    case ArgumentKind::Number: {
      if (integerIn(v)) return std::nullopt;
      if (v.is_string()) {
        // A text such as "0x1F" is held to the same range as an integer, here as 31.
        const auto n = ParseUserNumber(v.get<std::string>());
        if (n && *n >= s.Min && *n <= s.Max) return std::nullopt;
      }
      return Text(TextId::McpArgumentNotNumber, {tool, s.Name, from, to});
    }
    case ArgumentKind::Address: {
      // The library tells signed from unsigned integers, and is_number_integer is true of both, so
      // each is compared in its own type: -1 and 65536 are both refused. A text is only measured
      // here, not resolved.
      const bool ok = (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= 0 &&
                       v.get<int64_t>() <= 0xFFFF) ||
                      (v.is_number_unsigned() && v.get<uint64_t>() <= 0xFFFF) ||
                      (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>().size() <= 256);
      if (!ok) return Text(TextId::McpArgumentNotAddress, {tool, s.Name});
      return std::nullopt;
    }
    case ArgumentKind::Text:
      if (!v.is_string()) return Text(TextId::McpArgumentNotText, {tool, s.Name});
      if (Utf8Length(v.get<std::string>()) > s.MaxLength)
        return Text(TextId::McpArgumentTooLong, {tool, s.Name, std::to_string(s.MaxLength)});
      return std::nullopt;
    case ArgumentKind::Boolean:
      if (!v.is_boolean()) return Text(TextId::McpArgumentNotBoolean, {tool, s.Name});
      return std::nullopt;
    case ArgumentKind::Choice: {
      std::vector<std::string> choices(s.Choices.begin(), s.Choices.end());
      if (v.is_string())
        for (const std::string& c : choices)
          if (v.get<std::string>() == c) return std::nullopt;
      return Text(TextId::McpArgumentNotChoice, {tool, s.Name, Joined(choices)});
    }
    case ArgumentKind::Keys: {
      const auto name = [](const json& j) { return j.is_string() && !j.get<std::string>().empty() && j.get<std::string>().size() <= 32; };
      // An empty list leaves this false and is refused; in a longer one a single bad name spoils
      // the whole.
      bool ok = name(v);
      if (v.is_array() && !v.empty() && v.size() <= static_cast<size_t>(s.Max)) {
        ok = true;
        for (const json& k : v) ok = ok && name(k);
      }
      if (!ok) return Text(TextId::McpArgumentNotKeys, {tool, s.Name, to});
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

json ArgumentsSchema(const std::vector<ArgumentSpec>& specs) {
  // Matches CheckArguments, which refuses a name that is not in the table.
  json schema = {{"type", "object"}, {"properties", json::object()}, {"additionalProperties", false}};
  json required = json::array();
  for (const ArgumentSpec& s : specs) {
    schema["properties"][s.Name] = PropertySchema(s);
    if (s.Required) required.push_back(s.Name);
  }
  if (!required.empty()) schema["required"] = required;
  return schema;
}

std::optional<std::string> CheckArguments(const std::string& tool, const std::vector<ArgumentSpec>& specs,
                                          const json& args) {
  if (!args.is_null() && !args.is_object()) return Text(TextId::McpArgumentsNotObject, {tool});
  if (args.is_object()) {
    // Names come before missing arguments, so a misspelt required one is reported as unknown, with
    // the list of valid names, and not as missing.
    for (const auto& [key, value] : args.items()) {
      bool known = false;
      for (const ArgumentSpec& s : specs) known = known || key == s.Name;
      if (known) continue;
      if (specs.empty()) return Text(TextId::McpArgumentNone, {tool, key});
      std::vector<std::string> names;
      for (const ArgumentSpec& s : specs) names.push_back(s.Name);
      return Text(TextId::McpArgumentUnknown, {tool, key, Joined(names)});
    }
  }
  for (const ArgumentSpec& s : specs) {
    // A name given with the value null counts as given, and CheckOne then refuses it, as no kind
    // takes null.
    const bool given = args.is_object() && args.contains(s.Name);
    if (!given) {
      if (s.Required) return Text(TextId::McpArgumentMissing, {tool, s.Name});
      continue;
    }
    if (auto why = CheckOne(tool, s, args.at(s.Name))) return why;
  }
  return std::nullopt;
}

std::optional<int64_t> ParseUserNumber(const std::string& input) {
  std::string s = input;
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  int base = 10;
  // At most one marker is taken off. "$1Fh" loses its $ and then fails at the h, and "0x" alone is
  // too short for a prefix and fails at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.erase(0, 2);
    base = 16;
  } else if (s.size() > 1 && s[0] == '$') {
    s.erase(0, 1);
    base = 16;
  } else if (s.size() > 1 && (s.back() == 'h' || s.back() == 'H')) {
    s.pop_back();
    base = 16;
  }
  // Twelve hexadecimal digits are 48 bits, so v below cannot overflow.
  if (s.empty() || s.size() > 12) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    // A character that is no digit becomes 99, above either base, and so does a minus sign: no
    // negative number can be written as text. In base 16 "1F" runs 1, then 1 * 16 + 15 = 31; in
    // base 10 the F, worth 15, is refused.
    const int d = std::isdigit(u) ? c - '0' : std::isxdigit(u) ? std::toupper(u) - 'A' + 10 : 99;
    if (d >= base) return std::nullopt;
    v = v * base + d;
  }
  return v;
}

int64_t NumberArgument(const json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  // The 0 stands in only for a text that CheckArguments would have refused.
  return ParseUserNumber(value.get<std::string>()).value_or(0);
}

std::vector<std::string> KeysArgument(const json& value) {
  std::vector<std::string> keys;
  // A single name becomes a list of one, so callers handle one form; a list keeps its order.
  if (value.is_string()) {
    keys.push_back(value.get<std::string>());
  } else {
    for (const json& k : value) keys.push_back(k.get<std::string>());
  }
  return keys;
}
