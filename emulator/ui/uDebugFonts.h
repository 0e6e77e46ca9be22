// The fonts of the debugger windows, and column widths that hold their texts.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <algorithm>

// Tahoma 8 pt, as the listing and the dump are set in (a similar face where
// Tahoma is missing).
inline QFont DebugFont(bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  font.setBold(bold);
  return font;
}

// "MS Sans Serif" of 11 pixels, the registers window's face.
inline QFont RegisterFont(bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setBold(bold);
  return font;
}

// The width the layout gives a column, or more where the host's face of the
// font is wider than the one the layout was drawn for: texts are never cut.
inline int FittedWidth(int layoutWidth, const QFont& font, const QString& widestText) {
  return std::max(layoutWidth, QFontMetrics(font).horizontalAdvance(widestText) + 6);
}
