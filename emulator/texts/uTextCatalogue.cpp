/*
 * Renders catalogue texts: an identifier and a language pick a pattern from a constant table, and
 * the arguments fill its placeholders. The current language is one atomic shared by all threads,
 * taken from the environment on first use unless SetTextLanguage came first. The rendering
 * functions let Original fall back to Russian, while CatalogueText reports the gap as null.
 */
#include "uTextCatalogue.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "input/uCodePage1251.h"

namespace {

// The columns are indexed by the numeric value of Language, so their order must stay that of the
// enum.
struct Row {
  const char* Texts[4];  // English, Ukrainian, Russian, original (may be null)
};

constexpr Row Rows[] = {VOKEMU_TEXT_ROWS};
// Only the number of rows is checked here; rows are found by the value of their TextId, so the
// order must agree as well.
static_assert(sizeof Rows / sizeof Rows[0] == static_cast<size_t>(TextId::Count));

constexpr const char* IdNames[] = {
#define X(name) #name,
    VOKEMU_TEXT_IDS
#undef X
};

// Lies outside the values of Language, which start at 0.
constexpr int Unset = -1;
std::atomic<int> CurrentLanguage{Unset};

// Makes a single pass, so braces inside an argument are never expanded. A placeholder without its
// argument vanishes: "{1}: {2}" with only "a" gives "a: ". Anything else in braces, such as "{0}",
// is copied as it stands.
std::string Substitute(const char* pattern, const std::string_view* args, size_t count) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '{' && p[1] >= '1' && p[1] <= '9' && p[2] == '}') {
      const size_t index = static_cast<size_t>(p[1] - '1');
      if (index < count) out += args[index];
      // Skips the digit and one brace; the loop's own increment takes the third character.
      p += 2;
      continue;
    }
    out += *p;
  }
  return out;
}

// "uk_UA.UTF-8" is cut at the underscore and gives "uk". The result is a view into the caller's
// characters.
std::string_view LanguagePart(std::string_view locale) {
  const size_t end = locale.find_first_of("_.@");
  return end == std::string_view::npos ? locale : locale.substr(0, end);
}

}  // namespace

Language TextLanguage() {
  int language = CurrentLanguage.load(std::memory_order_relaxed);
  if (language == Unset) {
    language = static_cast<int>(LanguageFromEnvironment());
    int expected = Unset;
    // A language set meanwhile by another thread stands.
    if (!CurrentLanguage.compare_exchange_strong(expected, language)) language = expected;
  }
  return static_cast<Language>(language);
}

void SetTextLanguage(Language language) { CurrentLanguage.store(static_cast<int>(language)); }

std::optional<Language> LanguageByName(std::string_view name) {
  if (name == "en") return Language::English;
  if (name == "uk") return Language::Ukrainian;
  if (name == "ru") return Language::Russian;
  if (name == "original") return Language::Original;
  return std::nullopt;
}

const char* LanguageName(Language language) {
  switch (language) {
    case Language::Ukrainian: return "uk";
    case Language::Russian: return "ru";
    case Language::Original: return "original";
    case Language::English: break;
  }
  return "en";
}

std::optional<Language> LanguageOfLocale(std::string_view locale) {
  const std::string_view language = LanguagePart(locale);
  if (language == "C" || language == "POSIX" || language == "en") return Language::English;
  if (language == "uk") return Language::Ukrainian;
  if (language == "ru") return Language::Russian;
  return std::nullopt;
}

Language LanguageFromEnvironment(EnvironmentReader get) {
  if (!get) get = [](const char* name) -> const char* { return std::getenv(name); };
  auto value = [&](const char* name) -> std::string_view {
    const char* v = get(name);
    // Unset and empty variables look the same, so an empty LC_ALL lets LC_MESSAGES and then LANG
    // decide.
    return v ? v : "";
  };
  if (const auto chosen = LanguageByName(value("VOKEMU_LANGUAGE"))) return *chosen;
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = value(name);
    if (!locale.empty()) break;
  }
  const std::string_view localeLanguage = LanguagePart(locale);
  const bool plain = locale.empty() || localeLanguage == "C" || localeLanguage == "POSIX";
  if (!plain) {
    std::string_view list = value("LANGUAGE");
    // With LANG "de_DE" and LANGUAGE "de:uk:ru", "de" has no texts here, so "uk" is returned and
    // "ru" is not reached.
    while (!list.empty()) {
      const size_t colon = list.find(':');
      const std::string_view entry = list.substr(0, colon);
      if (const auto found = LanguageOfLocale(entry); found && !entry.empty()) return *found;
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  return LanguageOfLocale(locale).value_or(Language::English);
}

const char* CatalogueText(Language language, TextId id) {
  const size_t index = static_cast<size_t>(id);
  // Count is refused too, which is why an empty Message renders as an empty string.
  if (index >= static_cast<size_t>(TextId::Count)) return nullptr;
  return Rows[index].Texts[static_cast<int>(language)];
}

const char* TextIdName(TextId id) {
  const size_t index = static_cast<size_t>(id);
  return index < static_cast<size_t>(TextId::Count) ? IdNames[index] : "";
}

std::string TextIn(Language language, TextId id, std::initializer_list<std::string_view> args) {
  const char* pattern = CatalogueText(language, id);
  if (!pattern && language == Language::Original) pattern = CatalogueText(Language::Russian, id);
  if (!pattern) return {};
  return Substitute(pattern, args.begin(), args.size());
}

std::string Text(TextId id, std::initializer_list<std::string_view> args) {
  return TextIn(TextLanguage(), id, args);
}

std::string Text1251(TextId id, std::initializer_list<std::string_view> args) {
  return Cp1251FromUtf8(Text(id, args));
}

std::string Message::RenderIn(Language language) const {
  const char* pattern = CatalogueText(language, Id);
  if (!pattern && language == Language::Original) pattern = CatalogueText(Language::Russian, Id);
  if (!pattern) return {};
  // The views point into Args, which outlives the substitution.
  std::vector<std::string_view> views(Args.begin(), Args.end());
  return Substitute(pattern, views.data(), views.size());
}

std::string Message::Render() const { return RenderIn(TextLanguage()); }

// Nothing is substituted, so placeholders would stay visible. A later SetTextLanguage does not
// alter a pointer already handed out.
const char* StaticText(TextId id) {
  const Language language = TextLanguage();
  const char* text = CatalogueText(language, id);
  if (!text && language == Language::Original) text = CatalogueText(Language::Russian, id);
  return text ? text : "";
}

// Coarser than IoErrorText: several numbers share one text, and the system's wording is placed
// inside a catalogue sentence.
std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return Text(TextId::ErrorNoSuchFile);
    case EACCES: case EPERM: return Text(TextId::ErrorAccess);
    case EISDIR: return Text(TextId::ErrorIsFolder);
    case ENOSPC: case EDQUOT: return Text(TextId::ErrorNoSpace);
    case EROFS: return Text(TextId::ErrorReadOnly);
    default: return Text(TextId::ErrorOther, {std::strerror(error)});
  }
}
