// CDlgMsg: the notice that slides up from the bottom right corner of the
// work area (a new message, an incoming call), stays five seconds and
// slides down again. CNoticeSlide is its timing and geometry without a
// window; the window follows it on its numbered timers.
#pragma once

#include "carddash/ui/SkinStore.h"
#include "carddash/ui/WindowBase.h"

#include <QFont>
#include <QRect>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace carddash::ui {

class CNoticeSlide {
public:
    static constexpr int kWidth = 181;
    static constexpr int kHeight = 116;
    static constexpr int kStep = 5;

    // What the window does on a step.
    struct Step {
        std::vector<unsigned> kill;
        std::vector<std::pair<unsigned, uint32_t>> start; // timer, period
        std::optional<QRect> geometry;
        bool close = false;
        bool operator==(const Step &) const = default;
    };

    // A new notice: the rise starts again from the height reached.
    Step Show() const;
    Step OnTimer(unsigned id, const QRect &workArea);
    int Height() const { return m_height; }

private:
    int m_height = 0; // the visible height; shared by every notice of the process
};

class CDlgMsg : public CDialogBase {
public:
    // The process's notice; its window is made (hidden) when there is none.
    // The font is the caller's dialog font.
    static CDlgMsg &Instance(const QFont *font = nullptr, QWidget *owner = nullptr);
    // The notice's window if one exists (tests).
    static CDlgMsg *Existing();
    // The slide of the process (tests).
    static CNoticeSlide &Slide();

    // Starts the rise and empties the detail; the caller then sets the
    // texts and shows the window.
    void Show();
    void SetTitle(const std::string &text); // ANSI code page
    void SetMessage(const std::string &text);
    void SetDetail(const std::string &text);
    QString Title() const { return m_title; }
    QString Message() const { return m_message; }
    QString Detail() const { return m_detail; }
    // The work area the notice slides in (the primary screen's by default).
    void SetWorkArea(const QRect &area) { m_workArea = area; }

protected:
    void OnTimer(unsigned id) override;
    void OnClose() override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit CDlgMsg(QWidget *owner);
    void Apply(const CNoticeSlide::Step &step);
    QRect WorkArea() const;

    QString m_title;
    QString m_message;
    QString m_detail;
    CMyBitmap m_background;
    QRect m_workArea;
};

} // namespace carddash::ui
