// The arguments of the MCP server's tools: each tool names its own in a small
// table, from which both its JSON Schema (tools/list) and the check of a call's
// arguments come, so the schema a client reads is the rule the server applies.
// A refused argument gets a sentence from the text catalogue that says which
// argument and what it must be, for the agent to correct its call.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

enum class ArgumentKind : uint8_t {
  Integer,   // a JSON integer from Min to Max
  Number,    // the same, or a text "31", "0x1F", "1Fh", "$1F"
  Address,   // 0..65535, or a text the debugger resolves (hexadecimal, label, file:line)
  Text,      // a JSON string of at most MaxLength characters
  Boolean,
  Choice,    // one of Choices
  Keys,      // a key name, or a list of 1..Max of them
};

struct ArgumentSpec {
  const char* Name;
  ArgumentKind Kind;
  bool Required;
  const char* Description;
  int64_t Min = 0;
  int64_t Max = 0;
  std::vector<const char*> Choices = {};
  size_t MaxLength = 1u << 20;
};

// {"type": "object", "properties": ..., "required": ..., "additionalProperties": false}
nlohmann::json ArgumentsSchema(const std::vector<ArgumentSpec>& specs);

// The reason in the user's language why `args` do not fit, or nothing when
// they do. `args` may be null (no arguments given).
std::optional<std::string> CheckArguments(const std::string& tool, const std::vector<ArgumentSpec>& specs,
                                          const nlohmann::json& args);

// A number a user writes: 31, 0x1F, 1Fh or $1F; nothing for anything else.
std::optional<int64_t> ParseUserNumber(const std::string& text);

// The value of a checked Number argument.
int64_t NumberArgument(const nlohmann::json& value);
// The key names of a checked Keys argument.
std::vector<std::string> KeysArgument(const nlohmann::json& value);
