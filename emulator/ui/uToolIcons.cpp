/*
 * Paints each icon with vector shapes on a transparent square pixmap. ToolIcon prepares the pixmap
 * and one antialiased painter, picks a Draw helper by the image number and wraps the result in a
 * QIcon. Each helper sets its own pen and brush before drawing, so none depends on what was drawn
 * before.
 */
#include "uToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// The helpers' coordinates are plain pixels within this square, so a new size needs new
// coordinates as well.
constexpr int Size = 32;

void DrawOpen(QPainter& p) {
  // a folder with its lid open
  p.setPen(QPen(QColor(120, 80, 0), 2));
  p.setBrush(QColor(240, 200, 80));
  p.drawRect(4, 10, 22, 16);
  p.drawRect(4, 7, 9, 4);
  p.setBrush(QColor(255, 230, 130));
  QPolygon lid;
  lid << QPoint(8, 14) << QPoint(30, 14) << QPoint(26, 26) << QPoint(4, 26);
  p.drawPolygon(lid);
}

void DrawExit(QPainter& p) {
  // a door with an arrow leaving it
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.setBrush(QColor(170, 110, 60));
  p.drawRect(6, 4, 14, 24);
  p.setPen(QPen(QColor(200, 0, 0), 3));
  p.drawLine(14, 16, 29, 16);
  p.drawLine(24, 11, 29, 16);
  p.drawLine(24, 21, 29, 16);
}

void DrawPause(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 90, 200));
  p.drawRect(8, 6, 6, 20);
  p.drawRect(18, 6, 6, 20);
}

void DrawPlay(QPainter& p, bool filled) {
  QPolygon tri;
  tri << QPoint(9, 5) << QPoint(27, 16) << QPoint(9, 27);
  p.setPen(QPen(QColor(0, 120, 0), 2));
  // The unfilled form uses a fully transparent brush, which leaves just the green outline.
  p.setBrush(filled ? QColor(40, 200, 40) : QColor(0, 0, 0, 0));
  p.drawPolygon(tri);
}

void DrawReset(QPainter& p, const QColor& colour, bool withBolt) {
  // a circular arrow
  p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 120
  // and running 280 degrees ends at 40, which leaves a gap of 80 degrees at the top, with the
  // arrow head at its left end.
  p.drawArc(QRect(6, 6, 20, 20), 120 * 16, 280 * 16);
  QPolygon head;
  head << QPoint(6, 4) << QPoint(14, 9) << QPoint(5, 13);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(head);
  // The bolt reuses the head's brush and lack of outline, so it has the arrow's colour.
  if (withBolt) {
    QPolygon bolt;
    bolt << QPoint(17, 10) << QPoint(12, 17) << QPoint(16, 17) << QPoint(14, 23) << QPoint(20, 15)
         << QPoint(16, 15);
    p.drawPolygon(bolt);
  }
}
}  // namespace

QIcon ToolIcon(int imageIndex) {
  QPixmap pixmap(Size, Size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (imageIndex) {
    case 4:
      DrawOpen(p);
      break;
    case 6:
      DrawExit(p);
      break;
    case 7:
      DrawPause(p);
      break;
    case 8:
      DrawPlay(p, true);
      break;
    case 14:
      DrawPlay(p, false);
      break;
    case 16:
      DrawReset(p, QColor(200, 30, 30), false);
      break;
    case 17:
      DrawReset(p, QColor(220, 140, 0), true);
      break;
    // An unlisted number gives a blank, transparent icon, not a null one.
    default:
      break;
  }
  // The painter must let go of the pixmap before the icon takes its copy.
  p.end();
  return QIcon(pixmap);
}
