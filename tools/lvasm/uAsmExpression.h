// Expressions of the assembler: numbers in every TASM form, characters,
// symbols, "$" (or "*") for the location counter, unary - + ~ !, LOW() and
// HIGH(), and the binary operators * / % + - << >> < <= > >= == != & ^ |.
// The default ranks them as C does; TASM's own rule (all binary operators
// alike, left to right) is an option.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Thrown for a fault in the text; the caller turns it into a message.
struct AsmFault {
  std::string Text;
};

struct AsmExpressionContext {
  int64_t LocationCounter = 0;
  bool TasmPrecedence = false;
  bool Utf8 = false;  // how the characters of the source are written
  // The value of a symbol, nothing when it is not (yet) defined.
  std::function<std::optional<int64_t>(const std::string& name)> Lookup;
};

struct AsmValue {
  int64_t Value = 0;
  bool Known = true;        // false when an undefined symbol took part
  std::string FirstUnknown;  // its name
};

AsmValue EvaluateExpression(std::string_view text, const AsmExpressionContext& context);

// One character of a quoted text at `at` (an escape, a UTF-8 or Windows-1251
// character), as the computer's KOI-7 byte; `at` moves past it.
uint8_t TakeQuotedCharacter(std::string_view text, size_t& at, bool utf8);

bool IsSymbolStart(char c);
bool IsSymbolChar(char c);
