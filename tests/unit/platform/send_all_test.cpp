/*
 * Checks the loop that sends a text through a write call which may take just part of it. Each case
 * scripts the call's answers, as bytes taken and error, then compares the result and the pieces
 * offered. The sink stops a loop that asks too often by answering with an error of its own.
 */
#include "platform/send_all.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::sent;

// Differs from the scripted error 5, so the result shows which of the two ended the loop.
constexpr int stalled = 7;
constexpr int asked_too_often = 99;  // the sink was offered text after its last answer

// A write call that gives the scripted answers in turn and records what it was offered.
struct scripted_sink {
    std::vector<sent> answers;
    std::vector<std::string> offered;

    sent operator()(std::string_view rest)
    {
        // The extra offer is not recorded; it shows in the result instead.
        if (offered.size() == answers.size())
            return {0, asked_too_often};
        offered.emplace_back(rest);
        return answers[offered.size() - 1];
    }
};

TEST(SendAll, OffersTheRestUntilAllIsTakenOrTheCallFails)
{
    struct send_case {
        const char* label;
        std::string text;
        std::vector<sent> answers;
        int result;
        std::vector<std::string> offered;
    };
    const send_case cases[] = {
        {"all at once", "abcdef", {{6, 0}}, 0, {"abcdef"}},
        {"in pieces", "abcdef", {{2, 0}, {3, 0}, {1, 0}}, 0, {"abcdef", "cdef", "f"}},
        {"nothing to send", "", {}, 0, {}},
        {"failure at once", "abc", {{0, 5}}, 5, {"abc"}},
        {"failure after a piece", "abcdef", {{4, 0}, {0, 5}}, 5, {"abcdef", "ef"}},
        {"success that takes nothing", "abc", {{0, 0}}, stalled, {"abc"}},
        {"success that takes nothing after a piece", "abcdef", {{2, 0}, {0, 0}}, stalled, {"abcdef", "cdef"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        scripted_sink sink{c.answers, {}};
        // Passed by reference, as a copy would keep the record of offers to itself.
        EXPECT_EQ(platform::send_all(std::string_view(c.text), std::ref(sink), stalled), c.result);
        EXPECT_EQ(sink.offered, c.offered);
    }
}

}  // namespace
