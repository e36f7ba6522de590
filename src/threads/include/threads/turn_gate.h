// The gate between the work done ahead of its turn on the workers (reads of files and
// listings of directories) and the work done at its turn on the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace threads {

// Work ahead holds handles and memory, which work at its turn may then lack. That work
// waits until the work ahead has given them back and tries once more while none starts,
// so that it fails only where one thread would have failed. One for each run.
class turn_gate {
public:
    // Runs work, whose result is optional, ahead of its turn: no value while work at its
    // turn waits, and the work is then left for its own turn.
    template <typename Work>
    auto ahead_of_turn(Work work) -> decltype(work())
    {
        if (!enter())
            return {};
        auto result = work();
        leave();
        return result;
    }

    // Runs work at its turn, and where ran_short tells that its result came of a lack of
    // what the work ahead holds, once more once that has stopped.
    template <typename Work, typename Short>
    auto at_turn(Work work, Short ran_short) -> decltype(work())
    {
        auto first = work();
        if (!ran_short(first))
            return first;
        hold();
        auto again = work();
        release();
        return again;
    }

private:
    bool enter();
    void leave();
    // Returns once no work ahead is left; none starts until release.
    void hold();
    void release() { held.store(false); }

    std::atomic<unsigned> inside{0};
    std::atomic<bool> held{false};
    // Only for hold to wait on: libstdc++'s atomic wait has lost wake-ups under mingw.
    std::mutex lock;
    std::condition_variable left;
};

}  // namespace threads
