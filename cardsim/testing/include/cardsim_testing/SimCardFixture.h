// A simulated card in a fresh temporary folder, started for each test.
#pragma once

#include "cardsim/SimCard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class SimCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mkcardXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        cardsim::Options options;
        options.runDir = dir + "/ports";
        options.state.networkTime = "07/05/14,10:20:30";
        card = std::make_unique<cardsim::SimCard>(options);
        ASSERT_TRUE(card->Start()) << card->LastError();
        port = card->PortPath(cardsim::Port::Interface1);
    }
    void TearDown() override
    {
        card.reset();
        std::filesystem::remove_all(dir);
    }
    // Command lines the card received on the engine's port.
    std::vector<std::string> Received() const { return card->Received(cardsim::Port::Interface1); }
    size_t CountReceived(const std::string &line) const
    {
        size_t n = 0;
        for (const auto &r : Received()) n += r == line;
        return n;
    }

    std::string dir;
    std::string port;
    std::unique_ptr<cardsim::SimCard> card;
};
