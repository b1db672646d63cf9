// The picture button on the offscreen platform: pictures from the skin and
// the plain face without them, pressing and tracking, holding down, the
// disabled look, the mask's shape, tool tips.
#include "SkinFixture.h"

#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinNames.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace carddash::ui;

namespace {

// The up and down faces get distinct colours so that one sampled pixel tells which picture the
// button is drawing.
const QColor kUp(0x2E, 0x86, 0xDE);
const QColor kDown(0xE6, 0x7E, 0x22);

// On a 60 x 53 face the light stripe runs from (0,53) to (53,0), so its pixels have x + y near 53;
// here 14 + 12 = 26, well clear of it and of the one-pixel frame.
QColor CentreOf(QWidget &widget)
{
    // Away from the face's light diagonal and from the edge.
    return widget.grab().toImage().pixelColor(14, 12);
}

void SendMouse(QWidget &widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // The event's button is always LeftButton, while the buttons argument carries what is still
    // held: a move passes LeftButton and a release passes NoButton, as a real mouse reports them.
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class SkinButtonTest : public SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        WriteSkin("Net-up.bmp", Face(kUp, QSize(60, 53)));
        WriteSkin("Net-down.bmp", Face(kDown, QSize(60, 53)));
        // The store reads the folder only after a reset, so the faces written above are not seen
        // without this.
        ReloadSkin();
    }
};

} // namespace

TEST_F(SkinButtonTest, ShowsTheSkinsPicturesAndAPlainFaceWhenTheFileIsMissing)
{
    QWidget window;
    window.resize(300, 80);
    auto *layout = new QHBoxLayout(&window);
    CxSkinButton normal, pressed, disabled, plain;
    for (CxSkinButton *button : {&normal, &pressed, &disabled, &plain}) {
        button->setFixedSize(60, 53);
        button->setText(QStringLiteral("连接"));
        layout->addWidget(button);
    }
    // The two zeros after the down picture leave the button with no disabled picture and no mask.
    normal.SetSkinBitmaps(kBmpNetUp, kBmpNetDown, 0, 0, kDrawStretch, 1);
    pressed.SetSkinBitmaps(kBmpNetUp, kBmpNetDown, 0, 0, kDrawStretch, 1);
    pressed.setDown(true);
    disabled.SetSkinBitmaps(kBmpNetUp, kBmpNetDown, 0, 0, kDrawStretch, 1);
    disabled.setEnabled(false);

    // The expectations below show that removing the files only affects buttons that load
    // afterwards: normal, pressed and disabled keep their pictures, and only plain gets the plain
    // face.
    RemoveSkin("Net-up.bmp");
    RemoveSkin("Net-down.bmp");
    ReloadSkin();
    plain.SetSkinBitmaps(kBmpNetUp, kBmpNetDown, 0, 0, kDrawStretch, 1);
    window.show();
    carddash_ui_testing::SaveShot(window, QStringLiteral("skinbutton-states"));

    EXPECT_EQ(CentreOf(normal), kUp);
    EXPECT_EQ(CentreOf(pressed), kDown);
    // No disabled picture given: the normal one, with grey embossed text.
    EXPECT_EQ(CentreOf(disabled), kUp);
    EXPECT_TRUE(disabled.CurrentLook().embossedText);
    EXPECT_TRUE(plain.Picture(SkinPicture::Normal).IsNull());
    // Without a picture the face is filled with the palette's Button colour.
    EXPECT_EQ(CentreOf(plain), plain.palette().color(QPalette::Button));
}

TEST_F(SkinButtonTest, TrackingFollowsTheCursorAndReleasingOutsideDoesNotClick)
{
    QWidget window;
    window.resize(200, 100);
    CxSkinButton button(&window);
    button.setGeometry(10, 10, 60, 53);
    button.SetSkinBitmaps(kBmpNetUp, kBmpNetDown, 0, 0, kDrawStretch, 1);
    window.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    // Press at (30,26), inside the 60 x 53 button, goes down; the move to (120,26) is outside and
    // shows up; the move back inside goes down again; then a release outside gives no click.
    SendMouse(button, QEvent::MouseButtonPress, QPoint(30, 26), Qt::LeftButton);
    EXPECT_TRUE(button.isDown());
    EXPECT_TRUE(button.IsTracking());
    EXPECT_EQ(CentreOf(button), kDown);
    SendMouse(button, QEvent::MouseMove, QPoint(120, 26), Qt::LeftButton);
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(CentreOf(button), kUp);
    SendMouse(button, QEvent::MouseMove, QPoint(31, 27), Qt::LeftButton);
    EXPECT_TRUE(button.isDown());
    SendMouse(button, QEvent::MouseMove, QPoint(120, 26), Qt::LeftButton);
    SendMouse(button, QEvent::MouseButtonRelease, QPoint(120, 26), Qt::NoButton);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(button.IsTracking());

    // A full click inside, once tracking has ended, still clicks, so the aborted press leaves
    // nothing behind.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 26));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SkinButtonTest, AHeldDownButtonShowsPressedAndIgnoresClicksUntilReleased)
{
    QWidget window;
    CxSkinButton button(&window);
    button.setGeometry(0, 0, 60, 53);
    button.SetSkinBitmaps(kBmpNetUp, kBmpNetDown, 0, 0, kDrawStretch, 0);
    window.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    // While held, neither a mouse click nor the Space key clicks, and the face stays pressed.
    button.HoldDown();
    EXPECT_EQ(CentreOf(button), kDown);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 26));
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(CentreOf(button), kDown);

    // Release lifts the button, restores the up face and lets clicks through again.
    button.Release();
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(CentreOf(button), kUp);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 26));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SkinButtonTest, AMaskCutsTheButtonsShapeAndSizesItInDrawModeZero)
{
    QWidget window;
    window.resize(120, 60);
    // A white window background makes the pixels the mask cuts away show as white in the grab.
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, Qt::white);
    window.setPalette(colours);
    CxSkinButton button(&window);
    button.move(10, 10);
    // Picture 9001 is a test mask built into the test program: a black
    // ellipse of 40 x 20 on white.
    button.SetSkinBitmaps(kBmpNetUp, kBmpNetDown, 0, 9001, kDrawOwnSize, 0);
    window.show();
    // In own-size mode the button takes the mask's 40 x 20; (20,10) is the ellipse's centre and
    // (0,0) a corner outside it.
    EXPECT_EQ(button.size(), QSize(40, 20));
    EXPECT_TRUE(button.Region().contains(QPoint(20, 10)));
    EXPECT_FALSE(button.Region().contains(QPoint(0, 0)));
    EXPECT_EQ(button.mask(), button.Region());
    QImage shot = window.grab().toImage();
    // Window coordinates add the button's move to (10,10).
    EXPECT_EQ(shot.pixelColor(10 + 20, 10 + 10), kUp);
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::white)); // the corner shows what is behind
    carddash_ui_testing::SaveShot(window, QStringLiteral("skinbutton-mask"));

    // Draw mode 2 tiles the picture and keeps the button's size.
    CxSkinButton tiled(&window);
    tiled.resize(150, 60);
    tiled.SetSkinBitmaps(kBmpNetUp, 0, 0, 0, 7, 0);
    EXPECT_EQ(tiled.DrawMode(), kDrawTile);
    EXPECT_EQ(tiled.size(), QSize(150, 60));
    QImage tiles = tiled.grab().toImage();
    // The two pixels are 60 apart, Net-up's width, so equal colours show the picture repeated
    // rather than stretched.
    EXPECT_EQ(tiles.pixelColor(70, 10), tiles.pixelColor(10, 10));
}

TEST_F(SkinButtonTest, TheTipTextIsTheButtonsToolTip)
{
    CxSkinButton button;
    // A byte string and plain ASCII both come out as the expected Unicode text, so SetTipText
    // converts from code page 936.
    button.SetTipText("\xC1\xAC\xBD\xD3"); // "连接" in code page 936
    EXPECT_EQ(button.toolTip(), QStringLiteral("连接"));
    button.SetTipText("Connect");
    EXPECT_EQ(button.toolTip(), QStringLiteral("Connect"));
}
