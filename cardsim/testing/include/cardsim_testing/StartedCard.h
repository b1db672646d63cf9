// Test helper: a simulated card started in a fresh temporary folder (or in a
// folder the test gives), its network time fixed so that answers are
// reproducible, and removed with its folder at the end of the scope.
#pragma once

#include "cardsim/SimCard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cardsim_testing {

class StartedCard {
public:
    // Starts at once; `configure` may change the options first (card kind,
    // device table, initial state). Check Started() (or use ASSERT_STARTED).
    explicit StartedCard(const std::function<void(cardsim::Options &)> &configure = {},
                         const std::string &folder = "")
    {
        if (folder.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "simcardXXXXXX").string();
            if (!mkdtemp(pattern.data())) return;
            m_dir = pattern;
            m_ownsDir = true;
        } else {
            m_dir = folder;
        }
        cardsim::Options options;
        options.runDir = m_dir + "/ports";
        options.state.networkTime = "07/05/14,10:20:30";
        if (configure) configure(options);
        m_card = std::make_unique<cardsim::SimCard>(options);
        m_started = m_card->Start();
    }
    ~StartedCard()
    {
        m_card.reset();
        if (m_ownsDir) {
            std::error_code error;
            std::filesystem::remove_all(m_dir, error);
        }
    }
    StartedCard(const StartedCard &) = delete;
    StartedCard &operator=(const StartedCard &) = delete;

    bool Started() const { return m_started; }
    std::string LastError() const { return m_card ? m_card->LastError() : "no temporary folder"; }
    cardsim::SimCard &Card() { return *m_card; }
    cardsim::SimCard *operator->() { return m_card.get(); }
    const std::string &Folder() const { return m_dir; }
    std::string PortPath(cardsim::Port port) const { return m_card->PortPath(port); }

    // A control-protocol line that must be accepted.
    void Control(const std::string &line)
    {
        std::string answer = m_card->Control(line);
        EXPECT_EQ(answer.rfind("OK", 0), 0u) << line << " -> " << answer;
    }
    // How many command lines the card received on a port that start with prefix.
    size_t CountReceived(cardsim::Port port, const std::string &prefix) const
    {
        size_t n = 0;
        for (const std::string &line : m_card->Received(port))
            n += line.rfind(prefix, 0) == 0;
        return n;
    }

    // Stops and frees the card early (a removed card).
    void Stop() { m_card.reset(); }

private:
    std::string m_dir;
    bool m_ownsDir = false;
    std::unique_ptr<cardsim::SimCard> m_card;
    bool m_started = false;
};

} // namespace cardsim_testing

#define ASSERT_STARTED(card) ASSERT_TRUE((card).Started()) << (card).LastError()
