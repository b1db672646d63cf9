// The window tests' temporary skin folder and shaped screenshots.
#include "SkinFixture.h"

#include <QBitmap>
#include <QPainter>

#include <filesystem>

void SkinFixture::SetUp()
{
    // The application must exist before any picture or widget is made.
    carddash_ui_testing::App();
    m_env = std::make_unique<platform_testing::TempEnvironment>();
    // SkinFolder resolves to Localize/resource/ under the program folder, so the fixture writes
    // its pictures there.
    m_skinFolder = m_env->root + "/Localize/resource/";
    std::filesystem::create_directories(m_skinFolder);
    // Drops any store an earlier test left loaded.
    carddash::ui::CSkinStore::Reset();
}

void SkinFixture::TearDown()
{
    carddash::ui::CSkinStore::Reset();
    // The store is reset before the scratch folder goes, so no test sees pictures from a deleted
    // folder.
    m_env.reset();
}

void SkinFixture::WriteSkin(const std::string &file, const QImage &picture)
{
    // Always written as BMP, whatever the file name says; an assertion here ends only this helper,
    // not the test.
    ASSERT_TRUE(picture.save(QString::fromStdString(m_skinFolder + file), "BMP")) << file;
}

void SkinFixture::RemoveSkin(const std::string &file)
{
    std::filesystem::remove(m_skinFolder + file);
}

void SkinFixture::InstallShippedSplash()
{
    // Overwriting lets a test install the splash over one it wrote earlier.
    std::filesystem::copy_file(std::string(CARDDASH_UI_LOCALIZE_DIR) + "/resource/Splash.bmp",
                               m_skinFolder + "Splash.bmp", std::filesystem::copy_options::overwrite_existing);
}

QImage SkinFixture::Face(QColor color, QSize size)
{
    QImage face(size, QImage::Format_RGB32);
    face.fill(color);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor light = color.lighter(150);
    painter.setPen(QPen(light, 3));
    // The 3-pixel light stripe runs from bottom left up to (height, 0); the frame below is inset
    // by one so its right and bottom edges lie inside the image.
    painter.drawLine(QPoint(0, size.height()), QPoint(size.height(), 0));
    painter.setPen(color.darker(160));
    painter.drawRect(face.rect().adjusted(0, 0, -1, -1));
    return face;
}

QImage ShapedGrab(QWidget &widget)
{
    QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRegion shape = widget.mask();
    // A widget without a mask is saved as grabbed.
    if (shape.isEmpty()) return picture;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!shape.contains(QPoint(x, y))) picture.setPixel(x, y, 0);
    return picture;
}

void SaveShapedShot(QWidget &widget, const QString &name)
{
    // Creates the screenshot folder if it is not there yet.
    QDir().mkpath(QStringLiteral(CARDDASH_UI_SHOT_DIR));
    QString path = QStringLiteral(CARDDASH_UI_SHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(ShapedGrab(widget).save(path)) << path.toStdString();
}
