// A simulated card in a fresh temporary folder, started for each test; the
// engine under test talks to it on interface 1.
#pragma once

#include "cardsim_testing/StartedCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class SimCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        started = std::make_unique<cardsim_testing::StartedCard>();
        ASSERT_STARTED(*started);
        card = &started->Card();
        dir = started->Folder();
        port = card->PortPath(cardsim::Port::Interface1);
    }
    void TearDown() override
    {
        card = nullptr;
        started.reset();
    }
    // Command lines the card received on the engine's port.
    std::vector<std::string> Received() const { return card->Received(cardsim::Port::Interface1); }
    size_t CountReceived(const std::string &line) const
    {
        size_t n = 0;
        for (const auto &r : Received()) n += r == line;
        return n;
    }

    std::unique_ptr<cardsim_testing::StartedCard> started;
    std::string dir;
    std::string port;
    cardsim::SimCard *card = nullptr;
};
