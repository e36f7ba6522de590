// The ordered window with steps of the test's own: results and tags in the order of the names
// on any number of threads, a bounded window, and names that must wait for their turn.
#include "pipeline/ordered_reads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace pipeline {
namespace {

using crc24::crcword;
using reader::helper_threads;
using reader::read_progress;

using namespace std::chrono_literals;

// Each name's value is its number, so a result that went to the wrong name shows.
reader::file_checksum result_of(const std::string& name)
{
    return {.value = static_cast<crc24::crcword>(std::stoul(name.substr(name.find_first_of("0123456789"))))};
}

// Each entry's tag differs from its value, so a tag that went to another entry shows.
entry_tag tag_of(const std::string& name)
{
    return result_of(name).value * 2 + 1;
}

class collected final : public result_sink {
public:
    void put(const std::string& name, entry_tag tag, const reader::file_checksum& result) override
    {
        if (name != "-") {  // standard input's own value and tag are 0
            EXPECT_EQ(result.value, result_of(name).value) << name;
            EXPECT_EQ(tag, tag_of(name)) << name;
        }
        names.push_back(name);
        ++put_so_far;
    }
    void put_unread(const std::string& name) override { names.push_back("unread " + name); }
    void note(const std::string& text) override { names.push_back("note " + text); }
    void flush() override { ++flushes; }

    std::vector<std::string> names;
    std::atomic<std::size_t> put_so_far{0};
    int flushes = 0;
};

// A window over workers of its own, wired as a run wires them: every result out, then
// the workers stop, then the window goes.
class window_on_workers {
public:
    window_on_workers(unsigned threads, const turn_reads& steps, result_sink& sink)
        : workers(threads > 1 ? std::make_unique<threads::worker_pool>(threads) : nullptr),
          window(workers.get(), steps, nullptr, sink)
    {
    }
    ~window_on_workers()
    {
        window.finish_all();
        workers.reset();
    }
    void add(const std::string& name) { window.add(name, tag_of(name)); }
    void note(const std::string& text) { window.add_note(text); }
    void unread(const std::string& name) { window.add_unread(name); }
    void standard_input() { window.add_standard_input(); }

private:
    std::unique_ptr<threads::worker_pool> workers;
    ordered_reads window;
};

std::vector<std::string> numbered(std::size_t count, const std::string& prefix = "")
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

TEST(OrderedReads, ResultsComeInTheOrderOfTheNamesOnAnyNumberOfThreads)
{
    // Over two rounds of the window of two threads, 512 names a thread: its places are used again.
    const auto names = numbered(2500);
    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::atomic<int> ahead_calls{0};
        turn_reads steps{
            [](const std::string& name, reader::read_progress*, bool) { return result_of(name); },
            [&](const std::string& name, reader::read_progress&,
                reader::helper_threads&) -> std::optional<reader::file_checksum> {
                ++ahead_calls;
                // Later names finish first now and then, as small files overtake large ones.
                if (std::stoul(name) % 7 == 0)
                    std::this_thread::sleep_for(200us);
                return result_of(name);
            }};
        collected sink;
        {
            window_on_workers reads(threads, steps, sink);
            for (const auto& name : names)
                reads.add(name);
        }
        EXPECT_EQ(sink.names, names);
        EXPECT_GT(sink.flushes, 0);
        EXPECT_EQ(ahead_calls > 0, threads > 1);
    }
}

// Notes, names handed on unread and standard input take their places among the files,
// read ahead or not: standard input is read at its turn on the calling thread, once every
// entry before it is handed over.
TEST(OrderedReads, EntriesOfEveryKindComeInTheirOrder)
{
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const auto caller = std::this_thread::get_id();
        collected sink;
        std::vector<std::string> expected;
        std::size_t put_before_input = 0;
        bool input_on_caller = false;
        turn_reads steps{
            [](const std::string& name, reader::read_progress*, bool) { return result_of(name); },
            [](const std::string& name, reader::read_progress&,
               reader::helper_threads&) -> std::optional<reader::file_checksum> {
                if (std::stoul(name) % 5 == 0)
                    std::this_thread::sleep_for(100us);
                return result_of(name);
            }};
        steps.standard_input = [&](reader::read_progress*) {
            put_before_input = sink.names.size();
            input_on_caller = std::this_thread::get_id() == caller;
            return reader::file_checksum{.value = 0};
        };
        {
            window_on_workers reads(threads, steps, sink);
            for (std::size_t i = 1; i <= 2000; ++i) {
                const std::string name = std::to_string(i);
                reads.add(name);
                expected.push_back(name);
                if (i % 300 == 0) {
                    reads.note("after " + name);
                    expected.push_back("note after " + name);
                }
                if (i % 450 == 0) {
                    reads.unread("new" + name);
                    expected.push_back("unread new" + name);
                }
                if (i == 1000) {
                    reads.standard_input();
                    expected.push_back("-");
                }
            }
        }
        EXPECT_EQ(sink.names, expected);
        EXPECT_EQ(put_before_input, 1000u + 1000 / 300 + 1000 / 450);
        EXPECT_TRUE(input_on_caller);
    }
}

// A name that may not go ahead is read at its turn, on the thread that adds names, told
// whether the read ahead found a regular file there. Over more names than the window
// holds, so that its places are used again.
TEST(OrderedReads, NamesThatMustWaitAreReadAtTheirTurnOnTheCallingThread)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 3000; ++i)
        names.push_back((i % 3 == 0 ? "wait" : "") + std::string(i % 6 == 0 ? "regular" : "") +
                        std::to_string(i));
    const auto caller = std::this_thread::get_id();
    std::atomic<int> now_elsewhere{0};
    std::vector<std::string> told_wrong;
    turn_reads steps{
        [&](const std::string& name, reader::read_progress*, bool looked_up_regular) {
            if (std::this_thread::get_id() != caller)
                ++now_elsewhere;
            if (looked_up_regular != name.starts_with("waitregular"))
                told_wrong.push_back(name);
            return result_of(name);
        },
        [](const std::string& name, reader::read_progress&, reader::helper_threads&) -> ahead_outcome {
            if (name.starts_with("wait"))
                return {std::nullopt, name.starts_with("waitregular")};
            return {result_of(name)};
        }};
    collected sink;
    {
        window_on_workers reads(4, steps, sink);
        for (const auto& name : names)
            reads.add(name);
    }
    EXPECT_EQ(sink.names, names);
    EXPECT_EQ(now_elsewhere, 0);
    EXPECT_EQ(told_wrong, std::vector<std::string>{});
}

// While a name is held up, the names added stay within the window: 512 a thread. The
// first name is read ahead at once, so that the workers claim the ones after it.
TEST(OrderedReads, TheWindowIsBoundedWhileANameIsHeldUp)
{
    constexpr unsigned threads = 2;
    constexpr std::size_t window = 512 * threads;
    std::mutex lock;
    std::condition_variable opened;
    bool gate_open = false;
    std::atomic<std::size_t> added{0};
    turn_reads steps{[](const std::string& name, reader::read_progress*, bool) { return result_of(name); },
                     [&](const std::string& name, reader::read_progress&,
                         reader::helper_threads&) -> std::optional<reader::file_checksum> {
                         if (name == "1") {
                             std::unique_lock guard(lock);
                             opened.wait(guard, [&] { return gate_open; });
                         }
                         return result_of(name);
                     }};
    collected sink;
    const auto names = numbered(3000);
    std::thread adding([&] {
        window_on_workers reads(threads, steps, sink);
        for (const auto& name : names) {
            reads.add(name);
            ++added;
        }
    });
    // Until the adding thread has stood still for a while: it waits for the held-up name.
    for (std::size_t seen = SIZE_MAX; seen != added;) {
        seen = added;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LE(added.load(), window + 1);
    EXPECT_EQ(sink.put_so_far, 1u);
    {
        const std::lock_guard guard(lock);
        gate_open = true;
    }
    opened.notify_all();
    adding.join();
    EXPECT_EQ(sink.names, names);
}

// Names that are not read ahead (that must wait, or that name nothing) would cost the
// workers a wake-up and a hand-back each: until one is read ahead, and again after a
// long run of them, the calling thread reads them itself.
TEST(OrderedReads, NamesNotReadAheadAreReadOnTheCallingThread)
{
    constexpr unsigned threads = 4;
    constexpr std::size_t window = 512 * threads, batch = 64 * threads;
    struct run {
        const char* what;
        std::vector<std::string> names;
        std::size_t most_elsewhere;  // ahead steps on other threads
    };
    std::vector<std::string> one_file_first = numbered(4 * window, "wait");
    one_file_first.insert(one_file_first.begin(), "0");
    const run runs[] = {
        {"names that must wait", numbered(6 * batch, "wait"), 0},
        {"names that name nothing", numbered(6 * batch, "missing"), 0},
        // The window in flight when the calling thread notices, and the batch it then hands out.
        {"a run of names that must wait after one file", one_file_first, window + batch},
    };
    for (const run& r : runs) {
        SCOPED_TRACE(r.what);
        const auto caller = std::this_thread::get_id();
        std::atomic<std::size_t> elsewhere{0};
        turn_reads steps{
            [](const std::string& name, reader::read_progress*, bool) { return result_of(name); },
            [&](const std::string& name, reader::read_progress&,
                reader::helper_threads&) -> std::optional<reader::file_checksum> {
                if (std::this_thread::get_id() != caller)
                    ++elsewhere;
                if (name.starts_with("wait"))
                    return std::nullopt;
                if (name.starts_with("missing"))
                    return reader::file_checksum{.value = result_of(name).value, .code = 23};
                return result_of(name);
            }};
        collected sink;
        {
            window_on_workers reads(threads, steps, sink);
            for (const auto& name : r.names)
                reads.add(name);
        }
        EXPECT_EQ(sink.names, r.names);
        EXPECT_LE(elsewhere.load(), r.most_elsewhere);
    }
}

}  // namespace
}  // namespace pipeline
