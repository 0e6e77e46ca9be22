/*
 * Keeps the language choice in the settings and switches the program's texts to it. A setting that
 * LanguageByName does not know gives way to the environment's language. The result goes to the
 * text catalogue first, then decides which Qt translators are loaded; the two pointers outlive the
 * call, so the next one can take the old pair down.
 */
#include "uWindowLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstddef>

#include "uSettingsFile.h"
#include "texts/uTextCatalogue.h"

// The compiled translations (lrelease), built into the program.
extern const unsigned char WindowTranslationUk[];
extern const std::size_t WindowTranslationUk_size;
extern const unsigned char WindowTranslationRu[];
extern const std::size_t WindowTranslationRu_size;

namespace {

QTranslator* WindowTranslator = nullptr;
QTranslator* QtTranslator = nullptr;  // Qt's own dialogs and buttons

}  // namespace

QString LanguageSetting() {
  const QString value = ReadSettings().value("Window/Language", "auto").toString();
  return LanguageByName(value.toStdString()) ? value : QString("auto");
}

void WriteLanguageSetting(const QString& setting) {
  ChangeSettings([&setting](SettingsFile& f) { f.setValue("Window/Language", setting); });
}

void InstallWindowLanguage(const QString& setting) {
  const auto chosen = LanguageByName(setting.toStdString());
  const Language language = chosen ? *chosen : LanguageFromEnvironment();
  SetTextLanguage(language);
  // The catalogue is already switched here, so a run without a Qt application still gets its
  // texts.
  if (!QCoreApplication::instance()) return;
  for (QTranslator** t : {&WindowTranslator, &QtTranslator}) {
    if (*t) QCoreApplication::removeTranslator(*t);
    delete *t;
    *t = nullptr;
  }
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  const char* code = nullptr;
  if (language == Language::Ukrainian) {
    data = WindowTranslationUk, size = WindowTranslationUk_size, code = "uk";
  } else if (language == Language::Russian) {
    data = WindowTranslationRu, size = WindowTranslationRu_size, code = "ru";
  }
  if (!data) return;
  WindowTranslator = new QTranslator;
  // The translator uses the array in place, without a copy; the array lasts as long as the
  // program.
  if (WindowTranslator->load(data, static_cast<int>(size)))
    QCoreApplication::installTranslator(WindowTranslator);
  QtTranslator = new QTranslator;
  // Ukrainian looks for qtbase_uk; if that fails to load, the window's own translator stays
  // installed.
  if (QtTranslator->load(QString("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(QtTranslator);
}
