/*
 * Reads and writes the settings as INI text in the form Qt uses, keeping sections and entries in
 * their order. Parse stores each value as the raw bytes found; they are decoded only when value()
 * asks and encoded only by setValue(), so an entry nobody sets is written back with its value
 * unchanged, even in a form Decoded does not know. ReadSettings parses the file afresh at each
 * call, and ChangeSettings reads, changes and replaces it in one go. The escaping and unescaping
 * functions work as pairs: a change to one needs the matching change in the other.
 */
#include "uSettingsFile.h"

#include <QRect>
#include <QStringList>
#include <filesystem>

#include "core/IoError.h"
#include "core/uProgramFolder.h"
#include "io/uFileIo.h"
#include "texts/uTextCatalogue.h"
#include "uMainFormEmu.h"

namespace {

// Shared by the writer and the reader of \x escapes, which must agree on where such a number ends.
bool IsHexDigit(uint ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Keys and section names: plain letters, digits and "_-." as they are, a
// slash as a backslash, anything else as %XX or %UXXXX.
QByteArray EscapedKey(const QString& key) {
  // The escape character itself becomes %25, and "=" becomes %3D, so the first "=" of a line
  // always ends the key. Other examples: a space gives %20, U+00E9 gives %E9 and U+20AC gives
  // %U20AC. A character beyond U+FFFF is written as its two UTF-16 halves.
  QByteArray out;
  for (const QChar qc : key) {
    const uint ch = qc.unicode();
    if (ch == '/') {
      out += '\\';
    } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '_' || ch == '-' || ch == '.') {
      out += static_cast<char>(ch);
    } else if (ch <= 0xFF) {
      out += '%' + QByteArray::number(ch, 16).rightJustified(2, '0').toUpper();
    } else {
      out += "%U" + QByteArray::number(ch, 16).rightJustified(4, '0').toUpper();
    }
  }
  return out;
}

QString UnescapedKey(const QByteArray& key) {
  QString out;
  for (qsizetype i = 0; i < key.size(); ++i) {
    const char ch = key[i];
    if (ch == '\\') {
      out += '/';
    } else if (ch == '%' && i + 5 < key.size() && key[i + 1] == 'U') {
      bool ok = false;
      const uint code = key.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(static_cast<char16_t>(code));
        i += 5;
      } else {
        out += '%';
      }
    } else if (ch == '%' && i + 2 < key.size()) {
      bool ok = false;
      const uint code = key.mid(i + 1, 2).toUInt(&ok, 16);
      if (ok) {
        out += QChar(static_cast<char16_t>(code));
        i += 2;
      } else {
        out += '%';
      }
    } else {
      out += QChar::fromLatin1(ch);
    }
  }
  return out;
}

// One text as Qt writes it: control characters, quotes and backslashes
// escaped, and the whole in quotes when it holds a separator or starts or
// ends with a space.
void AppendEscaped(const QString& text, QByteArray& out) {
  // For a list, out already holds the earlier items; start marks where this text begins, so that
  // quotes enclose it alone.
  const qsizetype start = out.size();
  bool quotes = false, escapeNextIfDigit = false;
  for (const char32_t ch : text.toUcs4()) {
    if (ch == ';' || ch == ',' || ch == '=') quotes = true;
    // The reader takes every digit that follows a numeric escape, so a digit after one has to be
    // escaped too. U+0001 followed by "ab" becomes \x1\x61\x62; written as \x1ab it would read
    // back as the single character U+01AB. The flag stays set until a character that is no
    // hexadecimal digit comes.
    if (escapeNextIfDigit && IsHexDigit(ch)) {
      out += "\\x" + QByteArray::number(static_cast<uint>(ch), 16);
      continue;
    }
    escapeNextIfDigit = false;
    switch (ch) {
      case '\0': out += "\\0"; escapeNextIfDigit = true; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '"':
      case '\\':
        out += '\\';
        out += static_cast<char>(ch);
        break;
      default:
        if (ch <= 0x1F) {
          out += "\\x" + QByteArray::number(static_cast<uint>(ch), 16);
          escapeNextIfDigit = true;
        } else {
          out += QString::fromUcs4(&ch, 1).toUtf8();
        }
    }
  }
  // An empty text adds nothing and gets no quotes; the size check also keeps at(start) inside the
  // array.
  if (quotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
    out.insert(start, '"');
    out += '"';
  }
}

// Never cuts below limit, the length up to which the text came from escapes and must stay.
void ChopTrailingSpaces(QString& s, qsizetype limit) {
  qsizetype n = s.size();
  while (n > limit && (s.at(n - 1) == ' ' || s.at(n - 1) == '\t')) --n;
  s.truncate(n);
}

// A value as written: one text, or a list of them (a comma outside quotes).
bool UnescapedValue(const QByteArray& raw, QString& text, QStringList& list) {
  // inQuotes is the state at the current byte and decides whether a comma separates; quoted
  // remembers that the item had quotes at all, in which case its trailing spaces belong to it.
  bool isList = false, inQuotes = false, quoted = false;
  qsizetype i = 0;
  const qsizetype to = raw.size();
  const auto skipSpaces = [&] {
    while (i < to && (raw[i] == ' ' || raw[i] == '\t')) ++i;
  };
  skipSpaces();
  qsizetype chopLimit = 0;
  while (i < to) {
    const char ch = raw[i];
    if (ch == '\\') {
      // A backslash as the last byte is dropped.
      if (++i >= to) break;
      const char e = raw[i++];
      static const char Codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                      {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                      {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
      bool done = false;
      for (const auto& c : Codes)
        if (e == c[0]) {
          text += QChar::fromLatin1(c[1]);
          done = true;
          break;
        }
      if (!done && (e == 'x' || (e >= '0' && e <= '7'))) {
        const bool hex = e == 'x';
        // Octal starts with the digit already read: \101 gives 1, then 8, then 65, the letter A.
        // The number of digits has no limit, and the result is cut to 16 bits.
        uint value = hex ? 0 : static_cast<uint>(e - '0');
        while (i < to && (hex ? IsHexDigit(static_cast<uchar>(raw[i])) : (raw[i] >= '0' && raw[i] <= '7'))) {
          const char d = raw[i++];
          value = hex ? value * 16 + static_cast<uint>(QByteArray(1, d).toUInt(nullptr, 16))
                      : value * 8 + static_cast<uint>(d - '0');
        }
        text += QChar(static_cast<char16_t>(value));
      }
      // Protects what the escape produced: in an unquoted a\t the tab survives the trimming of
      // trailing blanks.
      chopLimit = text.size();
    } else if (ch == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      // Blanks between a closing quote and the next comma are not part of the item.
      if (!inQuotes) skipSpaces();
    } else if (ch == ',' && !inQuotes) {
      if (!quoted) ChopTrailingSpaces(text, chopLimit);
      isList = true;
      list.append(text);
      text.clear();
      quoted = false;
      chopLimit = 0;
      ++i;
      skipSpaces();
    } else {
      // Takes a whole run up to the next special byte, at least one byte, so a comma inside quotes
      // moves on too. The run ends only at ASCII bytes, so no UTF-8 sequence is cut in two.
      qsizetype j = i + 1;
      while (j < to && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',') ++j;
      text += QString::fromUtf8(raw.constData() + i, j - i);
      i = j;
    }
  }
  if (!quoted) ChopTrailingSpaces(text, chopLimit);
  // The last item has no comma after it and is added here: "a, b" gives "a" in the loop and "b"
  // now. Without a comma outside quotes the value stays in text, so a list of one item reads back
  // as a plain text.
  if (isList) list.append(text);
  return isList;
}

// Numbers and booleans come back as text, such as "true", and are converted by the caller through
// QVariant. A leading "@" marks a typed value and a doubled one a text that really starts with it:
// "@@home" is "@home". Unknown or malformed "@" forms are returned as text.
QVariant Decoded(const QByteArray& raw) {
  QString text;
  QStringList list;
  if (UnescapedValue(raw, text, list)) return list;
  if (!text.startsWith('@')) return text;
  if (text.startsWith("@@")) return text.mid(1);
  if (text == "@Invalid()") return QVariant();
  if (text.startsWith("@Rect(") && text.endsWith(')')) {
    // Drops the six characters of "@Rect(" and the closing bracket, seven in all. "@Rect(10 20 300
    // 200)" leaves x, y, width and height, in the order Encoded writes them.
    const QStringList n = text.mid(6, text.size() - 7).split(' ', Qt::SkipEmptyParts);
    if (n.size() == 4) return QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
  }
  return text;
}

QByteArray Encoded(const QVariant& value) {
  QByteArray out;
  switch (value.typeId()) {
    case QMetaType::UnknownType:
      return "@Invalid()";
    case QMetaType::Bool:
      return value.toBool() ? "true" : "false";
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return value.toString().toUtf8();
    case QMetaType::QRect: {
      const QRect r = value.toRect();
      return QString("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8();
    }
    case QMetaType::QStringList: {
      const QStringList list = value.toStringList();
      // An empty list would otherwise look like an empty text; it reads back as an invalid
      // QVariant, whose toStringList() is empty.
      if (list.isEmpty()) return "@Invalid()";
      for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        AppendEscaped(list[i], out);
      }
      return out;
    }
    default: {
      const QString text = value.toString();
      AppendEscaped(text.startsWith('@') ? '@' + text : text, out);
      return out;
    }
  }
}

// The group and the key of "Group/Key"; keys without a group are Qt's General.
std::pair<QString, QString> Split(const QString& key) {
  // Only the first slash separates: "Slots/Name3" is the key Name3 in Slots, while "A/B/C" is the
  // key B/C in A, written as B\C.
  const qsizetype slash = key.indexOf('/');
  if (slash < 0) return {QString(), key};
  return {key.left(slash), key.mid(slash + 1)};
}

}  // namespace

SettingsFile SettingsFile::Parse(const QByteArray& text) {
  SettingsFile file;
  Section* current = nullptr;
  for (QByteArray line : text.split('\n')) {
    line = line.trimmed();
    // Blank lines and comments are not stored, so a file written back has none of them.
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      const qsizetype end = line.indexOf(']');
      if (end < 0) continue;
      const QByteArray name = line.mid(1, end - 1).trimmed();
      const QString group = name == "General" ? QString() : UnescapedKey(name);
      current = nullptr;
      // A section that appears twice is joined into one.
      for (Section& s : file.sections_)
        if (s.name == group) current = &s;
      if (!current) {
        file.sections_.push_back({group, {}});
        // Taken anew after every push_back, which may move the sections and leave an older pointer
        // dangling.
        current = &file.sections_.back();
      }
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    // Skips lines without "=" and those with an empty key.
    if (equals <= 0) continue;
    // Entries before the first header belong to the section without a name, the one written as
    // General.
    if (!current) {
      file.sections_.push_back({QString(), {}});
      current = &file.sections_.back();
    }
    const QString key = UnescapedKey(line.left(equals).trimmed());
    const QByteArray value = line.mid(equals + 1).trimmed();
    bool replaced = false;
    for (auto& [k, v] : current->entries)
      if (k == key) {
        // The last of several equal keys wins but keeps the place of the first.
        v = value;
        replaced = true;
      }
    if (!replaced) current->entries.emplace_back(key, value);
  }
  return file;
}

QByteArray SettingsFile::Text() const {
  QByteArray out;
  for (const Section& s : sections_) {
    // Sections without entries are left out, so an empty header does not survive a rewrite.
    if (s.entries.empty()) continue;
    if (!out.isEmpty()) out += '\n';
    out += '[' + (s.name.isEmpty() ? QByteArray("General")
                  : s.name == "General" ? QByteArray("%General")
                                        : EscapedKey(s.name)) +
           "]\n";
    for (const auto& [key, value] : s.entries) out += EscapedKey(key) + '=' + value + '\n';
  }
  return out;
}

// Null when the key is missing. The pointer leads into the stored entries, so it must not be kept
// across a setValue.
const QByteArray* SettingsFile::Raw(const QString& key) const {
  const auto [group, name] = Split(key);
  for (const Section& s : sections_)
    if (s.name == group)
      for (const auto& [k, v] : s.entries)
        if (k == name) return &v;
  return nullptr;
}

QVariant SettingsFile::value(const QString& key, const QVariant& fallback) const {
  const QByteArray* raw = Raw(key);
  // The fallback stands in only for a missing key: one that holds @Invalid() gives an invalid
  // QVariant instead.
  return raw ? Decoded(*raw) : fallback;
}

bool SettingsFile::contains(const QString& key) const { return Raw(key) != nullptr; }

void SettingsFile::setValue(const QString& key, const QVariant& value) {
  const auto [group, name] = Split(key);
  const QByteArray raw = Encoded(value);
  Section* section = nullptr;
  for (Section& s : sections_)
    if (s.name == group) section = &s;
  if (!section) {
    sections_.push_back({group, {}});
    section = &sections_.back();
  }
  // An existing entry is overwritten in place, which keeps the order of the file; a new one goes
  // to the end of its section.
  for (auto& [k, v] : section->entries)
    if (k == name) {
      v = raw;
      return;
    }
  section->entries.emplace_back(name, raw);
}

namespace {
// The text of the file; false when there is none.
bool ReadSettingsText(const std::string& path, QByteArray& text) {
  std::string bytes;
  if (!ReadBoundedFile(path, bytes, SettingsFileMaxBytes, PathKind::ProgramOwn)) return false;
  text = QByteArray::fromStdString(bytes);
  return true;
}
}  // namespace

SettingsFile ReadSettings() {
  QByteArray text;
  try {
    // The result can be ignored: with no file the text stays empty, and every setting takes its
    // fallback.
    ReadSettingsText(SettingsFilePath(), text);
  } catch (const IoError& e) {
    // Said once: every reader of a setting comes here.
    static QString said;
    const QString message = QString::fromStdString(Text(TextId::SettingsUnreadable, {e.what()}));
    // The same message is shown once in a row; a different one is shown again.
    if (message != said) {
      said = message;
      ShowUserMessage(message, MessageKind::Warning);
    }
    return {};
  }
  return SettingsFile::Parse(text);
}

// Starts from the file as it is now, not from an earlier copy, so settings stored since the last
// read are kept. Without a file it starts empty and creates one.
void ChangeSettings(const std::function<void(SettingsFile&)>& change) {
  const std::string path = SettingsFilePath();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  QByteArray text;
  // An IoError is deliberately not caught here, unlike in ReadSettings: going on with an empty
  // text would replace a file that could not be read by one holding just this change.
  ReadSettingsText(path, text);
  SettingsFile file = SettingsFile::Parse(text);
  change(file);
  const QByteArray out = file.Text();
  ReplaceFile(path, out.constData(), static_cast<size_t>(out.size()), PathKind::ProgramOwn);
}
