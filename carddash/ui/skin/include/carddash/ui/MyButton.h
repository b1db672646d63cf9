// CMyButton: the plain push button of the small dialogs (OK, Cancel),
// drawn with the classic frame and an engraved text.
#pragma once

#include <QAbstractButton>
#include <QRect>

#include <vector>

namespace carddash::ui {

class CMyButton : public QAbstractButton {
public:
    explicit CMyButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Places a row of buttons side by side in the rectangle, gap pixels apart:
// each as wide as its text needs, the room left shared out evenly, so that
// a long label (an English one) is not cut where a short one leaves room.
void PlaceButtonRow(const std::vector<QAbstractButton *> &buttons, const QRect &row, int gap);

} // namespace carddash::ui
