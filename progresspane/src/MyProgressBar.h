// CMyProgressBar: the animated bar of the progress window. Its image (four
// colour gradients, W x H) is built on the first paint from the bar's size;
// while animating, a 50 ms timer scrolls it by 5 pixels.
#pragma once

#include "PaneModel.h"

#include <QBasicTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace progresspane {

class CMyProgressBar : public QWidget {
public:
    explicit CMyProgressBar(QWidget *parent);

    void StartAnimation();
    void StopAnimation();
    bool IsAnimating() const { return m_timer.isActive(); }
    int Offset() const { return m_scroll.Offset(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void BuildImage();

    CBarScroll m_scroll;
    QImage m_image; // null until the first paint
    QBasicTimer m_timer;
};

// The two-pixel edges of the system's controls and framed windows.
void DrawSunkenEdge(QPainter &painter, const QRect &rect);
void DrawRaisedEdge(QPainter &painter, const QRect &rect);

} // namespace progresspane
