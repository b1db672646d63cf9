// Random bytes fed to the parser table never keep it from routing the next
// answer.
#include "RoutingCheck.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

TEST(Corpus, RandomBytesNeverBreakRouting)
{
    std::mt19937 random(12345);
    const std::string alphabet = "+:\",()\r\n OKERRORCSQ0123456789\xFF\x80";
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        size_t length = random() % 2000;
        for (size_t i = 0; i < length; ++i)
            bytes += random() % 4 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
        modemkit_test::FeedAndCheck(bytes, "random round " + std::to_string(round));
    }
}
