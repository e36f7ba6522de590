// The run's one store of what is known of each device.
#include "platform/device_facts.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using fact = platform::device_facts::fact;

// Each fact of each device is asked once; where no answer could be had, the next look asks again.
TEST(DeviceFacts, EachFactIsAskedOnceUnlessItGotNoAnswer)
{
    struct look {
        const char* device;
        fact which;
        std::optional<bool> told;  // what the question would answer now
        std::optional<bool> seen;
        int asked_so_far;
    };
    const look looks[] = {
        {"8:1", fact::made_up_when_read, true, true, 1},
        {"8:1", fact::made_up_when_read, false, true, 1},  // kept from the first answer
        {"8:1", fact::rotational, false, false, 2},        // another fact of the same device
        {"8:2", fact::rotational, true, true, 3},          // another device
        {"8:3", fact::made_up_when_read, std::nullopt, std::nullopt, 4},
        {"8:3", fact::made_up_when_read, false, false, 5},  // no answer was kept
        {"8:3", fact::made_up_when_read, true, false, 5},
    };
    platform::device_facts devices;
    int asked = 0;
    for (const auto& l : looks) {
        const auto ask = [&] {
            ++asked;
            return l.told;
        };
        EXPECT_EQ(devices.about(l.device, l.which, ask), l.seen) << l.device;
        EXPECT_EQ(asked, l.asked_so_far) << l.device;
    }
}

// A run that meets more devices than are kept still gets every answer right.
TEST(DeviceFacts, DevicesBeyondThoseKeptAreAskedEachTime)
{
    platform::device_facts devices;
    int asked = 0;
    const auto odd = [&](int device) {
        return [&asked, device]() -> std::optional<bool> {
            ++asked;
            return device % 2 == 1;
        };
    };
    constexpr int count = 200;
    for (int round = 0; round < 2; ++round)
        for (int device = 0; device < count; ++device)
            EXPECT_EQ(devices.about(std::to_string(device), fact::rotational, odd(device)), device % 2 == 1)
                << device;
    EXPECT_GT(asked, count);      // some were not kept
    EXPECT_LT(asked, 2 * count);  // and some were
}

TEST(DeviceFacts, ThreadsShareOneAnswer)
{
    platform::device_facts devices;
    std::atomic<int> asked = 0;
    std::atomic<int> rotational = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                const auto ask = [&]() -> std::optional<bool> {
                    ++asked;
                    return true;
                };
                rotational += devices.about("8:1", fact::rotational, ask).value_or(false);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rotational, 8000);
}

}  // namespace
