// The user-visible texts of every front end, in the user's language: one
// catalogue (texts.tsv beside this file) compiled into a table. Code names a
// text by its identifier and hands its arguments; the front end renders it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uTextTable.inc"

enum class TextId : uint16_t {
#define X(name) name,
  VOKEMU_TEXT_IDS
#undef X
  Count
};

// Original: the texts of the program this one reproduces, character for
// character (Russian, with their spelling and their glued file names); a text
// it never had is given in Russian.
enum class Language : uint8_t { English, Ukrainian, Russian, Original };

// The language texts are rendered in. Until set, it comes from the
// environment (LanguageFromEnvironment) on first use. Any thread.
Language TextLanguage();
void SetTextLanguage(Language language);

// "en", "uk", "ru" or "original" (the names Settings.ini, VOKEMU_LANGUAGE and
// the options take); nothing for any other name.
std::optional<Language> LanguageByName(std::string_view name);
const char* LanguageName(Language language);

// The language a locale name asks for ("uk_UA.UTF-8", "ru", "C"...): English
// for C and POSIX, nothing for a language without texts here.
std::optional<Language> LanguageOfLocale(std::string_view locale);

// VOKEMU_LANGUAGE when it names a language; otherwise the messages' locale as
// gettext finds it: the first of LC_ALL, LC_MESSAGES, LANG that is set, and,
// unless that is C or POSIX, the first language of the list in LANGUAGE that
// has texts here. English when none of them gives one. Only the names count:
// a locale the system has not generated still selects its language.
using EnvironmentReader = const char* (*)(const char* name);
Language LanguageFromEnvironment(EnvironmentReader get = nullptr);

// A text in UTF-8 with its placeholders {1}..{9} replaced by the arguments.
std::string Text(TextId id, std::initializer_list<std::string_view> args = {});
std::string TextIn(Language language, TextId id, std::initializer_list<std::string_view> args = {});
// The same in Windows-1251, for the paths that carry the machine's code page.
std::string Text1251(TextId id, std::initializer_list<std::string_view> args = {});

// The identifier's own name ("LoadNotFound"), for logs and tests.
const char* TextIdName(TextId id);
// The raw catalogue entry (placeholders left in), null when the language has none.
const char* CatalogueText(Language language, TextId id);
// A text without arguments in TextLanguage(), as a pointer that lives as long
// as the program (for the interfaces that hand back a C string); never null.
const char* StaticText(TextId id);

// A message as the code that raises it makes it: its text's identifier and
// arguments. Rendering is the front end's business.
struct Message {
  TextId Id = TextId::Count;
  std::vector<std::string> Args;

  bool Empty() const { return Id == TextId::Count; }
  std::string Render() const;                   // UTF-8, in TextLanguage()
  std::string RenderIn(Language language) const;
};

// The reason for a system error number, after a file's name ("there is no such
// file or folder"): the catalogue's text for the common ones, the system's own
// otherwise.
std::string SystemErrorText(int error);
