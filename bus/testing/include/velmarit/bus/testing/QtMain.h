// The main function of a test program that needs a Qt application object
// (the bus connections and processes of QtCore and QtDBus): include it in
// exactly one source file of the test program.
#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
