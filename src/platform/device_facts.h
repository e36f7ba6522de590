// What is learnt of the devices that files live on, for one run.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>

namespace platform {

// The facts of each device, asked once for each and kept for one run; threads share it.
// Files come in runs on one device, so nearly every look-up finds what it asks for: those
// take the lock only shared.
class device_facts {
public:
    enum class fact {
        made_up_when_read,  // a file system whose files the kernel writes as they are read
        rotational,         // a spinning disk, which several readers at once make seek
    };

    // The fact about the device that key names. ask tells it the first time; where ask
    // cannot tell, the answer is no value and nothing is kept, so that the next file asks.
    template <typename Ask>
    std::optional<bool> about(const std::string& key, fact which, Ask ask)
    {
        if (const auto fact_known = known(key, which))
            return fact_known;
        return learn(key, which, ask);
    }

private:
    using facts = std::array<std::optional<bool>, 2>;

    std::optional<bool> known(const std::string& key, fact which) const;
    std::optional<bool> learn(const std::string& key, fact which,
                              const std::function<std::optional<bool>()>& ask);

    mutable std::shared_mutex guard;
    std::map<std::string, facts, std::less<>> devices;  // guarded by guard
};

}  // namespace platform
