// The skin generator's kit: the palette, the fonts, the variant being drawn
// (the language of the words in the pictures and the scale of the pixels)
// with the canvas every picture is drawn on, and the line glyphs.
#pragma once

#include "carddash/ui/DialogUnits.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>

namespace skinart {

inline const QColor kNavy(0x0C, 0x2A, 0x55);
inline const QColor kDeepBlue(0x12, 0x3E, 0x7A);
inline const QColor kBlue(0x1F, 0x5F, 0xB0);
inline const QColor kSky(0x5B, 0xA3, 0xE6);
inline const QColor kPale(0xE8, 0xF1, 0xFB);
inline const QColor kLine(0x7F, 0xA9, 0xD8);
inline const QColor kAccent(0xF3, 0x9C, 0x12);
inline const QColor kGreen(0x2E, 0x9E, 0x4F);
inline const QColor kRed(0xD6, 0x45, 0x3A);
inline const QColor kWell(0x0A, 0x24, 0x4A);     // the status well's flat fill
inline const QColor kWellText(0x9F, 0xD0, 0xFF); // lit parts in the well
inline const QColor kWellDim(0x2C, 0x4C, 0x78);  // unlit parts in the well
inline const QColor kColourKey(0x00, 0xFF, 0x00);

// ---- The variant being drawn.
// Pictures are drawn in units of the layout; a variant of scale 2 has two
// pixels per unit each way (for scaled screens). Words in pictures are in
// the variant's language.
struct Variant {
    int scale = 1;
    bool english = false;
};
void SetVariant(Variant variant);
const Variant &CurrentVariant();
// The Chinese words or the English ones, by the variant's language.
QString Words(const char *chinese, const char *english);
// A picture of size units filled with nothing yet: pixels of the variant's
// scale, drawn on in units.
QImage Canvas(QSize size, QImage::Format format = QImage::Format_RGB32);
// A picture's rectangle in units.
QRectF Bounds(const QImage &image);
// The part of a picture at a rectangle in units.
QImage CopyUnits(const QImage &image, const QRect &units);

// ---- Fonts and painting.
// Latin text, with the Chinese face for what it lacks.
QFont Font(qreal pixels, int weight = QFont::Normal);
QFont ChineseFont(qreal pixels, int weight = QFont::Normal);
// The face for words of the variant's language.
QFont WordsFont(qreal pixels, int weight = QFont::Normal);
void Smooth(QPainter &p);
QPen Stroke(const QColor &color, qreal width);

// The places of the main window's template in pixels (units) of the dialog font.
carddash::ui::DialogBaseUnits Units();
QRect Px(const carddash::ui::DluRect &rect);

// ---- Glyphs: line icons drawn into a box with a pen of the box's scale.
using IconFn = std::function<void(QPainter &, const QRectF &, const QColor &)>;
// Rising signal bars in a box, the suite's emblem.
void DrawBars(QPainter &p, const QRectF &box, const QColor &color, int filled = 4, const QColor &unlit = QColor());
void Globe(QPainter &p, const QRectF &box, const QColor &color);
void Antenna(QPainter &p, const QRectF &box, const QColor &color);
void Handset(QPainter &p, const QRectF &box, const QColor &color);
void Gear(QPainter &p, const QRectF &box, const QColor &color);
void QuestionMark(QPainter &p, const QRectF &box, const QColor &color);
void Envelope(QPainter &p, const QRectF &box, const QColor &color, bool open);
void Pen(QPainter &p, const QRectF &box, const QColor &color);
void Book(QPainter &p, const QRectF &box, const QColor &color);
void ListWithClock(QPainter &p, const QRectF &box, const QColor &color);
void Padlock(QPainter &p, const QRectF &box, const QColor &color, bool open = false);

} // namespace skinart
