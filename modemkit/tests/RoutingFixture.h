// A parser table fed straight with bytes, as the receive thread would, and
// commands attached to it as the send thread would.
#pragma once

#include "ATParserTable.h"

#include <gtest/gtest.h>

#include <string>

class RoutingTest : public ::testing::Test {
protected:
    void Feed(const std::string &bytes)
    {
        for (char c : bytes) table.PutChar(c);
    }
    template <class T> modemkit::CRef<T> Attached(T *raw)
    {
        modemkit::CRef<T> command = modemkit::CRef<T>::Adopt(raw);
        command->AttachParsers(table);
        return command;
    }
    modemkit::CATParserTable table;
};
