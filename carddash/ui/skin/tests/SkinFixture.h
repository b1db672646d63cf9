// The window tests' setting: a temporary program folder whose skin folder
// holds pictures the test draws, the shipped texts, and shapes drawn into
// screenshots (the offscreen platform ignores a top-level window's mask).
#pragma once

#include "carddash/ui/SkinStore.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform_testing/TempEnvironment.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SkinFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a skin file of the table's name (read at the next Reset).
    void WriteSkin(const std::string &file, const QImage &picture);
    void RemoveSkin(const std::string &file);
    // Forgets the loaded skin; the next picture request reads the folder.
    void ReloadSkin() { carddash::ui::CSkinStore::Reset(); }
    // The build's Splash.bmp copied into the skin folder.
    void InstallShippedSplash();

    // A face of one colour with a light diagonal stripe and a frame.
    static QImage Face(QColor color, QSize size);

    std::unique_ptr<platform_testing::TempEnvironment> m_env;
    std::string m_skinFolder;
};

// The widget's picture with what its mask cuts away made transparent.
QImage ShapedGrab(QWidget &widget);
void SaveShapedShot(QWidget &widget, const QString &name);
