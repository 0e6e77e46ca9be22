// The window's language: Settings.ini's Window/Language ("auto", "en", "uk",
// "ru" or "original"), or with "auto" the environment's, as for every text of
// the catalogue. The window's own widget texts are translated by Qt's
// translator from the .ts files in translations/ (English needs none; the
// original program's captions were English too).
#pragma once

#include <QString>

// The setting as kept ("auto" when there is none or it names no language).
QString LanguageSetting();
// A failed write is an IoError naming the file; the old file stays.
void WriteLanguageSetting(const QString& setting);

// Sets the catalogue's language from the setting and installs the window's
// translator (and Qt's own, for the standard buttons) for it. Call once the
// application exists and before the window is built; again after a change
// (the texts already shown keep their language until the next start).
void InstallWindowLanguage(const QString& setting);
