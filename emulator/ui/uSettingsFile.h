// Settings.ini, read and written by the program itself in the INI form Qt's
// QSettings uses, so that files written by earlier versions keep working and
// the other way round. It is a file of the program's own: read without
// following a link and only as a regular file of bounded size, and written
// through the project's file writer (a complete temporary file, synced, then
// renamed over the old one), so a failed write keeps the previous settings and
// is an IoError for the caller. QSettings is not used for the file because its
// writes can end with success after a failed write, and follow links.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SettingsFile {
 public:
  // The text of an INI file; lines it cannot read are left out, as Qt does.
  static SettingsFile Parse(const QByteArray& text);
  QByteArray Text() const;

  // "Group/Key" as QSettings names keys. A value is a bool, an int, a text, a
  // list of texts or a QRect; others come back as texts. Values the program
  // does not know are kept as they were written.
  QVariant value(const QString& key, const QVariant& fallback = {}) const;
  void setValue(const QString& key, const QVariant& value);
  bool contains(const QString& key) const;

 private:
  struct Section {
    QString name;
    std::vector<std::pair<QString, QByteArray>> entries;  // key, the value as written
  };
  const QByteArray* Raw(const QString& key) const;
  std::vector<Section> sections_;
};

// The most Settings.ini may hold; a larger one is refused, not read.
constexpr size_t SettingsFileMaxBytes = size_t{1} << 20;

// The settings file as it is now. A missing file gives no values; one that
// cannot be read (a link, a pipe or device, too large, a read error) gives no
// values either, and that is said once in the window's message.
SettingsFile ReadSettings();

// Reads the file, lets `change` alter it and writes it back the safe way,
// making its folder when needed. A file that exists but cannot be read is not
// replaced (its other settings would be lost): that, and a failed write, is an
// IoError that names the file; the old file is then as it was.
void ChangeSettings(const std::function<void(SettingsFile&)>& change);
