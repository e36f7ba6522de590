#include "driver/file_checks.h"

#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/platform.h"
#include "reader/crc24.h"

namespace {

// The reads ahead of their turn hold handles, which the read at a turn may then lack. That
// read waits until the reads ahead have given theirs back and tries once more while none
// starts, so that it fails only where one thread would have failed.
class reads_ahead {
public:
    // False while a read at its turn waits: the name is then left for its own turn.
    bool enter()
    {
        inside.fetch_add(1);
        if (!held.load())
            return true;
        leave();
        return false;
    }
    void leave()
    {
        if (inside.fetch_sub(1) == 1)
            inside.notify_all();
    }
    // Returns once no read ahead is left; none starts until release.
    void hold()
    {
        held.store(true);
        for (unsigned now; (now = inside.load()) != 0;)
            inside.wait(now);
    }
    void release() { held.store(false); }

private:
    std::atomic<unsigned> inside{0};
    std::atomic<bool> held{false};
};

struct checked {
    file_result result;
    bool waited_for_disk;  // reading only from memory was asked for and not possible
    bool out_of_handles;
};

checked check_file(const char* name, read_progress* progress, const read_options& options)
{
    const crc24 sum(name, progress, options);
    const int code = errno;  // the thread's own, before anything else can touch it
    return {{sum.valid() != 0, sum.value(), sum.valid() ? 0 : code, sum.changed_while_read()},
            sum.waited_for_disk(),
            sum.out_of_handles()};
}

file_result check_now(reads_ahead& ahead, const std::string& name, read_progress* progress)
{
    const checked first = check_file(name.c_str(), progress, {});
    if (!first.out_of_handles)
        return first.result;
    ahead.hold();
    const checked again = check_file(name.c_str(), progress, {});
    ahead.release();
    return again.result;
}

std::optional<file_result> check_ahead(reads_ahead& ahead, const std::string& name, read_progress& progress,
                                       helper_threads& helpers)
{
    const auto facts = platform::regular_file_facts(name.c_str());
    if (!facts || !ahead.enter())
        return std::nullopt;
    // What a spinning disk still has to give is read at the file's turn, by one reader in order.
    const checked ahead_of_turn = check_file(name.c_str(), &progress, {&helpers, facts->rotational});
    ahead.leave();
    // A failure may come of the reads beside it, such as a lack of handles: not a verdict.
    if (ahead_of_turn.waited_for_disk || !ahead_of_turn.result.valid)
        return std::nullopt;
    return ahead_of_turn.result;
}

}  // namespace

check_steps file_checks()
{
    const auto ahead = std::make_shared<reads_ahead>();
    return {[ahead](const std::string& name, read_progress* progress) {
                return check_now(*ahead, name, progress);
            },
            [ahead](const std::string& name, read_progress& progress, helper_threads& helpers) {
                return check_ahead(*ahead, name, progress, helpers);
            }};
}
