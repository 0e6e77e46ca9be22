// The language of the texts follows the environment as gettext reads it, and
// every text of the catalogue is there in each language.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "texts/uTextCatalogue.h"

namespace {

// Stands in for the process environment, so the machine's real locale settings cannot sway a case.
std::map<std::string, std::string> Environment;
// Gives null for an unset variable, as getenv does. The pointer refers to the string held in the
// map, so it is good only until Environment is next assigned.
const char* Get(const char* name) {
  const auto it = Environment.find(name);
  return it == Environment.end() ? nullptr : it->second.c_str();
}

struct EnvironmentCase {
  std::map<std::string, std::string> variables;
  Language expected;
};

TEST(TextLanguage, FollowsTheLocaleVariablesInGettextsOrder) {
  // Each later group adds a variable that outranks the earlier ones. LANGUAGE is a list tried left
  // to right: "de:fr:ru" passes over two languages the catalogue lacks and gives Russian, while
  // "de" alone runs out and leaves the choice to LANG. An unknown VOKEMU_LANGUAGE such as
  // "klingon" is likewise passed over.
  const EnvironmentCase cases[] = {
      {{}, Language::English},
      {{{"LANG", "C.UTF-8"}}, Language::English},
      {{{"LANG", "POSIX"}}, Language::English},
      {{{"LANG", "uk_UA.UTF-8"}}, Language::Ukrainian},
      {{{"LANG", "ru_RU.UTF-8"}}, Language::Russian},
      {{{"LANG", "ru_UA.KOI8-U"}}, Language::Russian},
      {{{"LANG", "de_DE.UTF-8"}}, Language::English},
      {{{"LANG", "uk"}}, Language::Ukrainian},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "uk_UA.UTF-8"}}, Language::Ukrainian},
      {{{"LC_MESSAGES", "uk_UA.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}}, Language::Russian},
      {{{"LC_ALL", "C"}, {"LANG", "uk_UA.UTF-8"}}, Language::English},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "uk:ru"}}, Language::Ukrainian},
      {{{"LANG", "uk_UA.UTF-8"}, {"LANGUAGE", "de:fr:ru"}}, Language::Russian},
      {{{"LANG", "uk_UA.UTF-8"}, {"LANGUAGE", "de"}}, Language::Ukrainian},
      // gettext ignores LANGUAGE while the locale is C.
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "uk"}}, Language::English},
      {{{"LANG", "uk_UA.UTF-8"}, {"VOKEMU_LANGUAGE", "en"}}, Language::English},
      {{{"LANG", "C"}, {"VOKEMU_LANGUAGE", "original"}}, Language::Original},
      {{{"LANG", "ru_RU.UTF-8"}, {"VOKEMU_LANGUAGE", "klingon"}}, Language::Russian},
  };
  for (const EnvironmentCase& c : cases) {
    // Replacing the whole map keeps variables of the previous case from leaking into this one.
    Environment = c.variables;
    std::string described;
    for (const auto& [name, value] : c.variables) described += name + "=" + value + " ";
    EXPECT_EQ(LanguageFromEnvironment(Get), c.expected) << described;
  }
}

// A set ignores order and repetition, so a translation may move or repeat an argument: "{2}: {1},
// {1}" matches "{1} {2}".
std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> found;
  const std::regex placeholder(R"(\{[1-9]\})");
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
    found.insert(it->str());
  return found;
}

TEST(TextCatalogue, EveryTextIsThereInEachLanguageWithTheSameArguments) {
  // Relies on the ids running from 0 without gaps, with Count last.
  for (size_t i = 0; i < static_cast<size_t>(TextId::Count); ++i) {
    const auto id = static_cast<TextId>(i);
    SCOPED_TRACE(TextIdName(id));
    const std::string english = CatalogueText(Language::English, id);
    for (Language language : {Language::Ukrainian, Language::Russian}) {
      const char* text = CatalogueText(language, id);
      // Has to be an ASSERT, which leaves the test at once, because building a std::string from
      // null below is undefined.
      ASSERT_NE(text, nullptr);
      EXPECT_NE(std::string(text), "");
      EXPECT_EQ(Placeholders(text), Placeholders(english)) << text;
    }
  }
}

TEST(TextCatalogue, RendersArgumentsAndFallsBackToRussianForTheOriginal) {
  // The first argument itself contains "{2}", which must come out literally: inserted text is not
  // searched again for placeholders.
  EXPECT_EQ(TextIn(Language::English, TextId::LoadFailed, {"a {2}.lvt", "there is no such file"}),
            "Cannot load a {2}.lvt: there is no such file.");
  // A text the original program never had is given in Russian.
  EXPECT_EQ(TextIn(Language::Original, TextId::ReasonEmpty),
            TextIn(Language::Russian, TextId::ReasonEmpty));
  const Message m{TextId::ReasonSnapshotRomMissing, {"2", "lvov-v2.rom"}};
  EXPECT_EQ(m.RenderIn(Language::English),
            "the snapshot needs ROM 2 (lvov-v2.rom), which this build does not have");
}

}  // namespace
