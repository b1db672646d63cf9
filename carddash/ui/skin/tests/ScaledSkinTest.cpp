// The skin on a scaled screen (QT_SCALE_FACTOR=2, set before the test
// program's application starts): every picture comes from its partner of
// twice the size and is drawn pixel for pixel, so nothing is blurred, while
// the layout keeps its sizes.
#include "carddash/ui/DialogSK.h"
#include "carddash/ui/MainSkinLayout.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"
#include "carddash_ui_testing/UiTest.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace carddash::ui;

namespace {

// Before any test makes the application.
const bool g_scaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

class ScaledSkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_scaled);
        carddash_ui_testing::App();
        CSkinStore::Reset();
    }
    void TearDown() override { CSkinStore::Reset(); }
};

} // namespace

TEST_F(ScaledSkinTest, PicturesComeFromTheirPartnersOfTwiceTheSizeAndKeepTheirLayoutSize)
{
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    EXPECT_EQ(PictureScale(), 2);
    for (int number : {kBmpConnectUp, kBmpNetUp, kBmpLogo, kBmpSplash}) {
        CMyBitmap picture;
        ASSERT_TRUE(picture.LoadSkinBitmap(number)) << number;
        EXPECT_EQ(picture.Image().devicePixelRatio(), 2.0) << number;
        EXPECT_EQ(picture.Image().size(), picture.Size() * 2) << number;
    }
    CMyBitmap connect;
    ASSERT_TRUE(connect.LoadSkinBitmap(kBmpConnectUp));
    EXPECT_EQ(connect.Size(), QSize(150, 40));
    const QImage background = ProgramBitmap(kBmpMainBackground);
    EXPECT_EQ(background.devicePixelRatio(), 2.0);
    EXPECT_EQ(ProgramBitmap(kIconApplication).devicePixelRatio(), 2.0);
}

TEST_F(ScaledSkinTest, TheBackgroundIsDrawnPixelForPixel)
{
    const QImage background = ProgramBitmap(kBmpMainBackground).convertToFormat(QImage::Format_RGB32);
    CDialogSK dialog(nullptr, Qt::FramelessWindowHint);
    dialog.SetBackgroundBitmap(kBmpMainBackground);
    dialog.SetBackgroundStyle(kBackgroundStretch);
    dialog.resize(background.deviceIndependentSize().toSize());
    dialog.show();
    QApplication::processEvents();
    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), background.size());
    int differing = 0;
    for (int y = 20; y < shot.height() - 20; y += 7)
        for (int x = 20; x < shot.width() - 20; x += 7)
            if (shot.pixel(x, y) != background.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    carddash_ui_testing::SaveShot(dialog, QStringLiteral("scale2-main-background"));
}
