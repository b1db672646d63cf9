// Every picture the skin generator draws, in units of the layout on the
// canvas of the current variant (ArtKit.h).
#pragma once

#include "ArtKit.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace skinart {

// ---- The skin folder's pictures and the main window's background.
// A toolbar or dock face: the icon, and under it the label when there is
// one; pressed, or greyed out while the button is disabled.
enum class FaceState { Normal, Pressed, Disabled };
QImage ToolFace(QSize size, FaceState state, const IconFn &icon, const QString &label);
// A wide pill on a plain colour for a button that writes its own text.
QImage PillFace(QSize size, const QColor &hue, bool pressed, const QColor &around = Qt::white);
QImage ConnectPanelButton(bool connect, bool pressed);
// The main window's background, its corners cut out in the colour key.
QImage MainBackground();
// The operator's logo; with a model, the card of that model on it.
QImage OperatorLogo(const QString &model, bool usb);
QImage Splash();

// ---- The program's own pictures.
// A round caption button on the part of the background under it.
QImage CaptionButton(const QImage &background, const QRect &place, bool close, bool pressed);
QImage SignalPicture(int level, bool noService);
QImage NetworkTypePicture(int type);
QImage MessagePicture(bool voiceMail);
QImage ConnectedPicture();
QImage LockPicture();
QImage ClockFace();
QImage NoticeBackground();
QImage DialKey(const QString &digit, const QString &letters, const QColor &hue, bool pressed,
               QSize size = QSize(64, 26));
QImage ApplicationIcon(bool locked);
QImage TrafficIcon(bool receiving, bool sending, bool simple);

} // namespace skinart
