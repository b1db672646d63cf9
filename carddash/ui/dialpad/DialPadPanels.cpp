// The voice view's panels: the phone screen, the left panel that shows the
// call texts, and the right panel with the dial pad.
#include "carddash/ui/DialPadPanels.h"

#include "card/TextTable.h"
#include "carddash/ui/DialPadNames.h"
#include "carddash/ui/DialPadRules.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinNames.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

namespace carddash::ui {
namespace {

// One key: its control id, the character passed to CDialPadKeys, an optional text id, and its up
// and down bitmaps.
struct KeyEntry {
    int id;
    char key; // 0: no key
    int text; // 0: none
    int normal, pressed;
};
// The 18 keys in the grid's order: row by row, three columns.
constexpr KeyEntry kKeys[] = {
    {kIdcKeyCall, 'D', kTextKeyCall, kBmpKeyCallUp, kBmpKeyCallDown},
    {kIdcKeyCancel, 'C', kTextKeyCancel, kBmpKeyClearUp, kBmpKeyClearDown},
    {kIdcKeyHangUp, 'H', kTextKeyHangUp, kBmpKeyHangUpUp, kBmpKeyHangUpDown},
    {kIdcKeyDigit1 + 0, '1', 0, kBmpKeyDigit0Up + 2, kBmpKeyDigit0Down + 2},
    {kIdcKeyDigit1 + 1, '2', 0, kBmpKeyDigit0Up + 4, kBmpKeyDigit0Down + 4},
    {kIdcKeyDigit1 + 2, '3', 0, kBmpKeyDigit0Up + 6, kBmpKeyDigit0Down + 6},
    {kIdcKeyDigit1 + 3, '4', 0, kBmpKeyDigit0Up + 8, kBmpKeyDigit0Down + 8},
    {kIdcKeyDigit1 + 4, '5', 0, kBmpKeyDigit0Up + 10, kBmpKeyDigit0Down + 10},
    {kIdcKeyDigit1 + 5, '6', 0, kBmpKeyDigit0Up + 12, kBmpKeyDigit0Down + 12},
    {kIdcKeyDigit1 + 6, '7', 0, kBmpKeyDigit0Up + 14, kBmpKeyDigit0Down + 14},
    {kIdcKeyDigit1 + 7, '8', 0, kBmpKeyDigit0Up + 16, kBmpKeyDigit0Down + 16},
    {kIdcKeyDigit1 + 8, '9', 0, kBmpKeyDigit0Up + 18, kBmpKeyDigit0Down + 18},
    {kIdcKeyStar, '*', 0, kBmpKeyStarUp, kBmpKeyStarDown},
    {kIdcKeyDigit0, '0', 0, kBmpKeyDigit0Up, kBmpKeyDigit0Down},
    {kIdcKeyHash, '#', 0, kBmpKeyHashUp, kBmpKeyHashDown},
    {kIdcKey1015, 0, 0, kBmpKey1015Up, kBmpKey1015Down},
    {kIdcKey1016, 0, 0, kBmpKey1016Up, kBmpKey1016Down},
    {kIdcKeyRedial, 'R', kTextKeyRedial, kBmpKeyRedialUp, kBmpKeyRedialDown},
};

// The screen text and the key text use the same colour.
constexpr ColorRef kScreenText = RGB(0x1B, 0x2A, 0x41);
constexpr ColorRef kKeyText = RGB(0x1B, 0x2A, 0x41);

// The keys' bold type, smaller where a text would not fit its key.
void FitKeyFont(QWidget &button, int width)
{
    QFont font = DialogFont();
    font.setBold(true);
    const QString text = static_cast<QAbstractButton &>(button).text();
    // The font shrinks one point at a time until the text fits the width less 6 pixels, stopping
    // at 6 points. A 64-pixel key therefore allows 58 pixels of text.
    while (font.pointSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > width - 6)
        font.setPointSize(font.pointSize() - 1);
    button.setFont(font);
}
// Colour of the rounded frame drawn around the phone screen.
constexpr ColorRef kScreenFrame = RGB(0xC4, 0xD3, 0xE6);

} // namespace

// ---- CPhoneScreen

CPhoneScreen::CPhoneScreen(QWidget *parent)
    : QWidget(parent), m_back(palette().color(QPalette::Base)), m_fore(ToQColor(kScreenText))
{
    // paintEvent fills its whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPhoneScreen::SetText(const std::string &text)
{
    m_text = text;
    m_large = false;
    update();
}

void CPhoneScreen::SetTextLarge(const std::string &text)
{
    m_text = text;
    // The large flag changes only the font; both setters repaint.
    m_large = true;
    update();
}

void CPhoneScreen::SetBackColor(ColorRef color)
{
    m_back = ToQColor(color);
    update();
}

QFont CPhoneScreen::ScreenFont() const
{
    // Takes the parent's font when there is a parent, so the screen follows the panel's dialog
    // font.
    QFont font = parentWidget() ? parentWidget()->font() : this->font();
    if (m_large) {
        // The typed number: 18 pixels taller than the panel's type, bold.
        font.setPixelSize(QFontInfo(font).pixelSize() + 18);
        font.setBold(true);
    }
    return font;
}

std::vector<std::string> CPhoneScreen::Lines() const
{
    const QFontMetrics metrics(ScreenFont());
    // The 8 pixels match the 4-pixel margins in paintEvent. The minimum of 1 keeps the limit
    // positive on a tiny widget.
    const int width = std::max(1, this->width() - 8);
    return WrapScreenText(m_text,
                          [&](const std::string &line) { return metrics.horizontalAdvance(FromAnsi(line)) <= width; });
}

void CPhoneScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_back);
    painter.setPen(ToQColor(kScreenFrame));
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 4, 4);
    const QFont font = ScreenFont();
    painter.setFont(font);
    painter.setPen(m_fore);
    const QFontMetrics metrics(font);
    // The lines are wrapped again on each paint; lines below the bottom edge are clipped by the
    // widget.
    int y = 4;
    for (const std::string &line : Lines()) {
        painter.drawText(QRect(4, y, width() - 8, metrics.height()), Qt::AlignLeft | Qt::AlignTop, FromAnsi(line));
        y += metrics.height();
    }
}

// ---- CDlgLeftPanelDialUp

CDlgLeftPanelDialUp::CDlgLeftPanelDialUp(QWidget *parent) : CPanelBase(parent)
{
    SetTemplateSize(124, 137);
    m_screen = new CPhoneScreen(this);
    SetControlId(m_screen, kIdcPhoneScreen);
    m_screen->SetBackColor(kPanelWhite);
    ApplyDialogFont(this);
    // The first text is the enter-number prompt followed by a line break.
    m_text = GetText(kTextEnterNumber) + "\r\n";
    m_screen->SetText(m_text);
}

void CDlgLeftPanelDialUp::ShowText(const std::string &text, bool large)
{
    {
        // The text is stored under the lock, and the screen itself is touched only later in
        // OnMessage. The large flag travels in the posted message's wParam.
        std::lock_guard<std::mutex> guard(m_lock);
        m_text = text;
    }
    PostMessage(kMsgShowScreenText, large ? 1 : 0);
}

// The pad stays in every lock state and without an R-UIM: the call manager
// lets only emergency numbers through then.
void CDlgLeftPanelDialUp::ApplyLockState(int, bool)
{
    setVisible(true);
}

bool CDlgLeftPanelDialUp::OnMessage(unsigned message, uintptr_t wParam, intptr_t, intptr_t &)
{
    if (message != kMsgShowScreenText) return false;
    std::string text;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The latest stored text is read, so two ShowText calls before the message is handled both
        // show the second text.
        text = m_text;
    }
    if (wParam)
        m_screen->SetTextLarge(text);
    else
        m_screen->SetText(text);
    return true;
}

void CDlgLeftPanelDialUp::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    // The screen fills the panel, inside an 8-pixel margin.
    m_screen->setGeometry(8, 8, width() - 16, height() - 16);
}

// ---- CDlgRightPanelDialUp

CDlgRightPanelDialUp::CDlgRightPanelDialUp(QWidget *parent, voice::CCallManager &calls, ICallAudioControl &audio,
                                           std::function<void()> refresh,
                                           std::function<bool(const std::string &, std::string &)> askNumber)
    : CPanelBase(parent), m_refresh(refresh), m_keys(calls, std::move(askNumber), std::move(refresh)), m_volume(audio)
{
    SetTemplateSize(202, 166);
    for (const KeyEntry &key : kKeys) {
        auto *button = new CxSkinButton(this);
        SetControlId(button, key.id);
        button->SetSkinBitmaps(key.normal, key.pressed, 0, 0, kDrawOwnSize, 0);
        if (key.text) {
            button->setText(Text(key.text));
            button->SetTextColor(kKeyText);
        }
        // The keys never take focus, so the keyboard stays with the panel, which takes strong
        // focus and handles keys in keyPressEvent.
        button->setFocusPolicy(Qt::NoFocus);
        // The filter times each press and release on a key; see eventFilter.
        button->installEventFilter(this);
        QObject::connect(button, &QAbstractButton::clicked, this, [this, id = key.id] { OnButton(id); });
    }
    // The two keys without a character stay out of the way.
    ShowItem(kIdcKey1015, false);
    ShowItem(kIdcKey1016, false);

    auto *threeWay = new CxSkinButton(this);
    SetControlId(threeWay, kIdcThreeWay);
    threeWay->SetSkinBitmaps(kBmpThreeWayUp, kBmpThreeWayDown, 0, 0, kDrawStretch, 0);
    threeWay->setText(Text(kTextThreeWayInitial));
    threeWay->SetTextColor(kKeyText);
    threeWay->setFocusPolicy(Qt::NoFocus);
    // Stays hidden until SetThreeWayMode is given a mode other than kThreeWayNone.
    threeWay->hide();
    QObject::connect(threeWay, &QAbstractButton::clicked, this, [this] {
        m_keys.OnKey('F');
        SetThreeWayMode(m_keys.Mode()); // the step may have changed the mode
        if (m_refresh) m_refresh();     // and the calls shown
    });

    // The DluRects are placeholders; LayoutControls sets the real geometry.
    AddControl<QLabel>(kIdcVolumeLabel, DluRect{0, 0, 10, 10})->setText(Text(kTextVolume));
    AddControl<QLabel>(kIdcVolumeLow, DluRect{0, 0, 10, 10})->setText(Text(kTextVolumeLow));
    AddControl<QLabel>(kIdcVolumeHigh, DluRect{0, 0, 10, 10})->setText(Text(kTextVolumeHigh));
    Item<QLabel>(kIdcVolumeLow)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *slider = new QSlider(Qt::Horizontal, this);
    SetControlId(slider, kIdcVolumeSlider);
    // The range matches the clamp in OnSliderPosition.
    slider->setRange(0, kVolumeLevels);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(m_volume.Level());
    slider->setFocusPolicy(Qt::NoFocus);
    QObject::connect(slider, &QSlider::valueChanged, this, [this, slider](int value) {
        const int level = m_volume.OnSliderPosition(value);
        // A corrected value emits valueChanged once more, but with the level already stored, so it
        // is not applied again.
        if (level != value) slider->setValue(level);
    });
    auto *mute = new QCheckBox(Text(kTextMute), this);
    SetControlId(mute, kIdcMute);
    mute->setFocusPolicy(Qt::NoFocus);
    QObject::connect(mute, &QCheckBox::toggled, this, [this](bool on) { m_volume.SetMute(on); });

    ApplyDialogFont(this);
    // Open unmutes, and the check box is unchecked to match.
    m_volume.Open();
    mute->setChecked(false);
    mute->setEnabled(false); // until a call connects
    setFocusPolicy(Qt::StrongFocus);
    LayoutControls();
}

void CDlgRightPanelDialUp::ApplyLockState(int, bool)
{
    setVisible(true);
}

CxSkinButton *CDlgRightPanelDialUp::KeyButton(char key) const
{
    // Returns the first key carrying that character, or nullptr when none does.
    for (const auto &entry : kKeys)
        if (entry.key == key) return Item<CxSkinButton>(entry.id);
    return nullptr;
}

void CDlgRightPanelDialUp::LayoutControls()
{
    CMyBitmap size;
    size.LoadSkinBitmap(kBmpKeyRedialDown);
    // The key size is taken from the redial bitmap, falling back to 64x26.
    const int k = size.IsNull() ? 64 : size.Size().width();
    const int h = size.IsNull() ? 26 : size.Size().height();
    const int w = width(), ht = height();
    // Three columns with 12-pixel gaps make 3k+24. Example with k=64, h=26 on a 300x330 panel: the
    // grid is 216 wide, left=42, and top=(330-208-32)/2 = 45.
    const int gridWidth = 3 * k + 24;
    const int left = (w - gridWidth) / 2;
    const int top = std::max(0, (ht - 8 * h - 32) / 2);
    int n = 0;
    for (const KeyEntry &key : kKeys) {
        const int row = n / 3, column = n % 3;
        GetDlgItem(key.id)->setGeometry(left + column * (k + 12), top + row * (h + 4), k, h);
        if (key.text) FitKeyFont(*GetDlgItem(key.id), k);
        ++n;
    }
    // The 18 keys fill six rows, so in that example the three-way button is at y=225 and the
    // volume row at y=255.
    const int threeWayTop = top + 6 * (h + 4);
    GetDlgItem(kIdcThreeWay)->setGeometry(left, threeWayTop, gridWidth, h);
    FitKeyFont(*GetDlgItem(kIdcThreeWay), gridWidth);
    const int volumeTop = threeWayTop + h + 4;
    GetDlgItem(kIdcVolumeLabel)->setGeometry(left, volumeTop, gridWidth / 3, 20);
    GetDlgItem(kIdcMute)->setGeometry(left + gridWidth / 3, volumeTop, w - left - gridWidth / 3, 20);
    // The slider stays at least 22 pixels above the bottom; in the example it sits at min(277,
    // 308) = 277.
    const int sliderTop = std::min(volumeTop + 22, ht - 22);
    // The low label fills the left margin, right-aligned, and the high label takes whatever width
    // is left on the right.
    GetDlgItem(kIdcVolumeLow)->setGeometry(0, sliderTop, left - 4, 20);
    GetDlgItem(kIdcVolumeSlider)->setGeometry(left, sliderTop, gridWidth, 20);
    GetDlgItem(kIdcVolumeHigh)->setGeometry(left + gridWidth + 4, sliderTop, std::max(0, w - left - gridWidth - 4), 20);
}

void CDlgRightPanelDialUp::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    LayoutControls();
}

bool CDlgRightPanelDialUp::eventFilter(QObject *watched, QEvent *event)
{
    // Every left-button press and release on a key: the cancel key's long
    // press and the star key's left edge are read from them.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // A double click counts as a press, so a quick second press is timed too.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) m_downMs = platform::GetTickCount64();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_upMs = platform::GetTickCount64();
            // The position is local to the key that received the release, and StarFlagFor reads
            // the flag from it.
            m_starFlag = StarFlagFor(static_cast<int>(mouse->position().x()));
        }
    }
    // The base's result is returned, so the buttons still receive their clicks.
    return CPanelBase::eventFilter(watched, event);
}

void CDlgRightPanelDialUp::OnButton(int id)
{
    if (id == kIdcKeyCancel) {
        // The cancel key's character depends on how long it was held, measured from the filtered
        // press and release times.
        m_keys.OnKey(CancelKeyFor(m_downMs, m_upMs));
        return;
    }
    if (id == kIdcKeyStar) {
        m_keys.OnStarKey(m_starFlag);
        return;
    }
    // Keys with no character do nothing.
    for (const KeyEntry &key : kKeys)
        if (key.id == id && key.key) m_keys.OnKey(key.key);
}

// Maps a Qt key to a virtual-key code and a shift state for KeyboardKey; 0 means no key. Keypad
// digits map to VK_NUMPAD0 plus the digit, so keypad 5 gives VK_NUMPAD0+5. Any other keypad key
// gives 0.
int VirtualKeyOf(const QKeyEvent &event, bool &shift)
{
    shift = event.modifiers() & Qt::ShiftModifier;
    const int key = event.key();
    if (event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
        if (key == Qt::Key_Asterisk) return VK_MULTIPLY;
        if (key == Qt::Key_Plus) return VK_ADD;
        return 0;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    switch (key) {
    // The shifted characters of the digit row and of '=' arrive as
    // themselves: they are the Shift states of their keys.
    case Qt::Key_Asterisk:
        shift = true;
        return '8';
    case Qt::Key_NumberSign:
        shift = true;
        return '3';
    case Qt::Key_Plus:
        shift = true;
        return VK_OEM_PLUS;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    default:
        return 0;
    }
}

bool CDlgRightPanelDialUp::HandleKey(const QKeyEvent &event)
{
    bool shift = false;
    const int virtualKey = VirtualKeyOf(event, shift);
    const char key = virtualKey ? KeyboardKey(virtualKey, shift) : 0;
    // Returns false when the key has no code or when KeyboardKey gives no character.
    if (!key) return false;
    m_keys.OnKey(key);
    return true;
}

void CDlgRightPanelDialUp::keyPressEvent(QKeyEvent *event)
{
    // Every key is the dial pad's: the table's keys act, the others do nothing.
    HandleKey(*event);
    // The event is accepted even when HandleKey declines it, so it never reaches the parent.
    event->accept();
}

void CDlgRightPanelDialUp::SetThreeWayMode(int mode)
{
    // The mode is stored in the keys first, so the next three-way click acts on it.
    m_keys.SetMode(mode);
    auto *button = Item<CxSkinButton>(kIdcThreeWay);
    button->setText(Text(ThreeWayText(mode)));
    // The font is refit to the button's current width, because texts differ in length between
    // modes.
    FitKeyFont(*button, button->width());
    button->setVisible(mode != kThreeWayNone);
}

void CDlgRightPanelDialUp::EnableMute(bool enable)
{
    auto *mute = Item<QCheckBox>(kIdcMute);
    // Disabling also unchecks the box, and through toggled this unmutes the audio.
    if (!enable && mute->isChecked()) mute->setChecked(false);
    mute->setEnabled(enable);
}

} // namespace carddash::ui
