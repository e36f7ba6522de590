// What is learnt of the devices that files live on, for one run.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The facts of each device, asked once for each and kept for one run; threads share it.
// Threads look it up for every file, and nearly every look-up finds what it asks for: those
// take no lock and write nothing that other threads read.
class device_facts {
public:
    enum class fact {
        made_up_when_read,  // a file system whose files the kernel writes as they are read
        rotational,         // a spinning disk, which several readers at once make seek
    };

    // The fact about the device that key names. ask tells it the first time; where ask
    // cannot tell, the answer is no value and nothing is kept, so that the next file asks.
    template <typename Ask>
    std::optional<bool> about(std::string_view key, fact which, Ask ask)
    {
        if (const auto fact_known = known(key, which))
            return fact_known;
        return learn(key, which, ask);
    }

private:
    // key is written before the device is counted in and never after; each fact is -1
    // until it is known.
    struct device {
        std::string key;
        std::array<std::atomic<signed char>, 2> facts{-1, -1};
    };
    // More devices than a run meets; those beyond it are asked about at every file.
    static constexpr std::size_t most_devices = 64;

    std::optional<bool> known(std::string_view key, fact which) const;
    std::optional<bool> learn(std::string_view key, fact which,
                              const std::function<std::optional<bool>()>& ask);
    // Where key stands among the first count devices; count when it is not there.
    std::size_t find(std::string_view key, std::size_t count) const;

    std::mutex learning;  // one thread at a time adds a device or asks about one
    std::array<device, most_devices> devices;
    std::atomic<std::size_t> counted{0};  // devices[0, counted) hold their keys
};

}  // namespace platform
