/*
 * Composes each 32 by 32 picture from a few small painting helpers called with fixed coordinates.
 * PolygonToolIcon first checks the mode, then opens a painter on a transparent pixmap and hands
 * both to Draw, whose switch layers a subject and its mark. Later strokes cover earlier ones, so
 * the order of calls within a case is part of the picture. The shape helpers set the pen they need
 * themselves, so a case can call them without restoring painter state in between.
 */
#include "modeltools/ui/polygon_tool_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

namespace qv {
namespace {

// The coordinates below are literals on this grid, so changing the size alone crops the pictures
// or leaves a margin instead of scaling them.
constexpr int kSize = 32;
const QColor kOutline(60, 60, 60);
const QColor kBody(200, 200, 200);
const QColor kSub(150, 190, 230);
const QColor kLine(170, 40, 40);
const QColor kAdd(0, 140, 0);
const QColor kDelete(210, 0, 0);
const QColor kMove(0, 70, 200);

void Body(QPainter& p) {
  p.setPen(QPen(kOutline, 1.5));
  p.setBrush(kBody);
  p.drawPolygon(QPolygonF({{3, 9}, {19, 4}, {27, 13}, {23, 27}, {6, 25}}));
}

// The offset moves all four corners together: with 5, 5 the corner at (12, 14) lands on (17, 19).
QPolygonF SubPolygon(double dx = 0, double dy = 0) {
  return QPolygonF(
      {{12 + dx, 14 + dy}, {21 + dx, 13 + dy}, {22 + dx, 21 + dy}, {13 + dx, 22 + dy}});
}

void Sub(QPainter& p, double dx = 0, double dy = 0) {
  p.setPen(QPen(kOutline, 1.5));
  p.setBrush(kSub);
  p.drawPolygon(SubPolygon(dx, dy));
}

void ModelLine(QPainter& p, double dy = 0, const QColor& color = kLine) {
  p.setPen(QPen(color, 2));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({{2, 24 + dy}, {10, 12 + dy}, {19, 19 + dy}, {29, 7 + dy}}));
}

void Dot(QPainter& p, QPointF at, const QColor& color = kOutline) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(at, 2.8, 2.8);
}

void Plus(QPainter& p, QPointF at) {
  p.setPen(QPen(kAdd, 2.5, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(at + QPointF(-5, 0), at + QPointF(5, 0));
  p.drawLine(at + QPointF(0, -5), at + QPointF(0, 5));
}

void Cross(QPainter& p, QPointF at, double r = 4.5) {
  p.setPen(QPen(kDelete, 2.5, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
  p.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
}

// The tip of the head lies exactly on `to`, with the base 4 pixels back and 2.5 to each side. From
// (9, 16) to (22, 16) the direction is (1, 0) and the normal (0, 1), so the base corners are (18,
// 18.5) and (18, 13.5).
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& color = kMove) {
  p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  // A zero length has no direction, and the division below would fail to give one.
  if (length <= 0) return;
  const QPointF u = d / length, n(-u.y(), u.x());
  p.setBrush(color);
  p.drawPolygon(QPolygonF({to, to - 4 * u + 2.5 * n, to - 4 * u - 2.5 * n}));
}

// Arrows to the four sides: the thing at `at` moves.
void MoveArrows(QPainter& p, QPointF at) {
  // Shafts start 2 pixels from the centre, which leaves the middle of a dot drawn there visible,
  // and end at 8.
  for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
    Arrow(p, at + 2 * d, at + 8 * d);
}

void Number(QPainter& p, const QString& text) {
  QFont font = p.font();
  // Pixel size, not point size, keeps the digit inside its 14 pixel box at any screen resolution.
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kMove);
  p.drawText(QRectF(18, 18, 14, 14), Qt::AlignCenter, text);
}

void Draw(QPainter& p, int mode) {
  const QPointF node(19, 4), lineNode(19, 19), middle(15, 16);
  switch (mode) {
    case 0:  // add polygon
      Body(p);
      Plus(p, {25, 7});
      break;
    case 1:  // add sub-polygon to other
      Body(p);
      Sub(p);
      Plus(p, {25, 7});
      break;
    case 2:  // divide polygon
      Body(p);
      p.setPen(QPen(kMove, 2, Qt::DashLine));
      p.drawLine(QPointF(8, 5), QPointF(22, 28));
      break;
    case 3:  // couple two nodes
      Dot(p, {6, 16});
      Dot(p, {26, 16});
      Arrow(p, {9, 16}, {22, 16});
      break;
    case 4:  // delete node
      Body(p);
      Dot(p, node, kDelete);
      Cross(p, {25, 24});
      break;
    case 5:  // move node
      Body(p);
      Dot(p, middle, kMove);
      MoveArrows(p, middle);
      break;
    case 6:  // uncouple two nodes
      Dot(p, {16, 16});
      Arrow(p, {13, 16}, {4, 16});
      Arrow(p, {19, 16}, {28, 16});
      break;
    case 7:  // add node
      p.setPen(QPen(kOutline, 2));
      p.drawLine(QPointF(3, 24), QPointF(29, 12));
      Dot(p, {16, 18}, kAdd);
      Plus(p, {23, 6});
      break;
    case 8:  // delete sub-polygon
      Body(p);
      Sub(p);
      Cross(p, {17, 17});
      break;
    case 9:  // uncouple sub-polygon from polygon
      Body(p);
      // The vacated place is painted white over the body first, then the piece is drawn shifted,
      // so it overlaps its own hole.
      p.setPen(QPen(kOutline, 1, Qt::DotLine));
      p.setBrush(Qt::white);
      p.drawPolygon(SubPolygon());
      Sub(p, 5, 5);
      Arrow(p, {16, 17}, {29, 30});
      break;
    case 10:  // move polygon
      Body(p);
      MoveArrows(p, middle);
      break;
    case 11:  // move sub-polygon
      Body(p);
      Sub(p);
      MoveArrows(p, {17, 17});
      break;
    case 1001:  // add line
      ModelLine(p);
      Plus(p, {25, 24});
      break;
    case 1002:  // delete node of a line
      ModelLine(p);
      Dot(p, lineNode, kDelete);
      Cross(p, {26, 26});
      break;
    case 1003:  // move node of a line
      ModelLine(p);
      Dot(p, lineNode, kMove);
      MoveArrows(p, lineNode);
      break;
    case 1004:  // add node to a line
      ModelLine(p);
      Dot(p, {14.5, 15.5}, kAdd);
      Plus(p, {25, 24});
      break;
    case 1005:  // delete line
      ModelLine(p);
      Cross(p, {16, 16}, 7);
      break;
    case 1006:  // create polygon from two lines: the first line
    case 1007:  // ... and the second
      ModelLine(p, -3, mode == 1006 ? kLine : kOutline);
      ModelLine(p, 5, mode == 1007 ? kLine : kOutline);
      Number(p, mode == 1006 ? "1" : "2");
      break;
    case 1008:  // move line
      ModelLine(p);
      MoveArrows(p, {10, 22});
      break;
    default:
      break;
  }
}

// Must list the same codes as the switch in Draw: a code missing here gives an empty icon, one
// missing there a blank picture.
bool Known(int mode) {
  return (mode >= 0 && mode <= 11) || (mode >= 1001 && mode <= 1008);
}

}  // namespace

QIcon PolygonToolIcon(int mode) {
  if (!Known(mode)) return {};
  QPixmap picture(kSize, kSize);
  // A new pixmap has undefined content, so it is cleared before painting.
  picture.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is handed to the icon.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    Draw(p, mode);
  }
  return QIcon(picture);
}

}  // namespace qv
