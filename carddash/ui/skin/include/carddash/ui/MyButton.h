// CMyButton: the plain push button of the small dialogs (OK, Cancel),
// drawn with the classic frame and an engraved text.
#pragma once

#include <QAbstractButton>

namespace carddash::ui {

class CMyButton : public QAbstractButton {
public:
    explicit CMyButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace carddash::ui
