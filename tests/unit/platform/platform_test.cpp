// The parts of the platform layer that behave alike everywhere.
#include "platform/directories.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The bytes at a place tell where they are, so a read from the wrong offset shows.
std::string numbered_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// A file of numbered bytes, open for reading.
struct numbered_file {
    explicit numbered_file(std::size_t size) : bytes(numbered_bytes(size)), name(dir.write("file", bytes))
    {
        EXPECT_TRUE(input.open(utf8(name).c_str()));
    }
    temp_dir dir;
    std::string bytes;
    fs::path name;
    platform::input_file input;
};

TEST(Platform, ReadAtGivesTheBytesAtTheOffset)
{
    numbered_file file(10000);
    const std::string& bytes = file.bytes;
    struct at_case {
        std::uint64_t offset;
        std::size_t size;
        std::ptrdiff_t got;
    };
    const at_case cases[] = {
        {0, 4096, 4096}, {1, 100, 100},       {5000, 5000, 5000},
        {9999, 1, 1},    {9000, 4096, 1000},  // short only at the end
        {10000, 10, 0},  {1ull << 40, 10, 0}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        std::string buffer(c.size, '\0');
        ASSERT_EQ(file.input.read_at(buffer.data(), c.size, c.offset), c.got) << c.offset << "+" << c.size;
        EXPECT_EQ(
            buffer.substr(0, static_cast<std::size_t>(c.got)),
            bytes.substr(std::min<std::size_t>(c.offset, bytes.size()), static_cast<std::size_t>(c.got)))
            << c.offset << "+" << c.size;
    }
}

TEST(Platform, ReadAtLeavesTheSequentialPositionAlone)
{
    numbered_file file(8192);
    std::string buffer(4096, '\0');
    ASSERT_EQ(file.input.read(buffer.data(), 100), 100);
    ASSERT_EQ(file.input.read_at(buffer.data(), 4096, 4096), 4096);
    ASSERT_EQ(file.input.read(buffer.data(), 100), 100);
    EXPECT_EQ(buffer.substr(0, 100), file.bytes.substr(100, 100));
}

// What happens to an open file between two looks at its version.
TEST(Platform, VersionChangesWithTheFile)
{
    struct version_case {
        const char* change;
        std::function<void(const fs::path&)> make;
        bool same;
    };
    const version_case cases[] = {
        {"none", [](const fs::path&) {}, true},
        {"grown",
         [](const fs::path& name) { std::ofstream(name, std::ios::binary | std::ios::app) << "more"; },
         false},
        // The clock's tick may not have moved: the time is moved as a slower write would.
        {"rewritten at the same size",
         [](const fs::path& name) {
             const auto before = fs::last_write_time(name);
             std::ofstream(name, std::ios::binary) << numbered_bytes(5999) << 'x';
             fs::last_write_time(name, before + std::chrono::seconds(1));
         },
         false},
        {"cut", [](const fs::path& name) { fs::resize_file(name, 100); }, false},
    };
    for (const auto& c : cases) {
        numbered_file file(6000);
        const auto before = file.input.version();
        ASSERT_TRUE(before.has_value()) << c.change;
        EXPECT_EQ(before->size, 6000u);
        c.make(file.name);
        EXPECT_EQ(file.input.version() == before, c.same) << c.change;
    }
}

TEST(Platform, NoVersionForASizeOf0)
{
    numbered_file file(0);
    EXPECT_EQ(file.input.version(), std::nullopt);
}

// Each thread reads every fourth chunk through a handle of its own, as a split read's helpers do.
TEST(Platform, ThreadsReadOneFileAtOffsetsTogether)
{
    constexpr std::size_t chunk = 4096, chunks = 64, threads = 4;
    numbered_file file(chunk * chunks - 123);
    const std::string& bytes = file.bytes;
    std::string seen(chunk * chunks, '\0');  // room for a whole last chunk, which ends short
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            platform::input_file own;
            ASSERT_TRUE(own.open(utf8(file.name).c_str()));
            for (std::size_t c = t; c < chunks; c += threads) {
                const std::size_t at = c * chunk;
                const std::size_t want = std::min(chunk, bytes.size() - at);
                EXPECT_EQ(own.read_at(seen.data() + at, chunk, at), static_cast<std::ptrdiff_t>(want));
            }
        });
    for (auto& w : workers)
        w.join();
    seen.resize(bytes.size());
    EXPECT_EQ(seen, bytes);
}

// Keeps the names given in compared form, and tells what the search offered and found.
struct kept_names final : platform::search_results {
    std::vector<std::string> kept, offered, found_names;

    bool keeps(std::string_view compared) override
    {
        offered.emplace_back(compared);
        return std::find(kept.begin(), kept.end(), compared) != kept.end();
    }
    void found(const char* name) override { found_names.emplace_back(name); }
};

// The caller decides from each name which entries it keeps; the search then finds those
// of the wanted kind.
TEST(Platform, SearchFindsWhatTheCallerKeepsOfTheWantedKind)
{
    temp_dir dir;
    dir.write_each({"a.txt", "b.txt"}, "abc");
    fs::create_directory(dir.path() / "sub");
    const std::string prefix = utf8(dir.path()) + "/";
    struct search_case {
        std::vector<std::string> kept;
        platform::pattern_matches wanted;
        std::vector<std::string> found;
    };
    using enum platform::pattern_matches;
    const search_case cases[] = {
        {{"a.txt", "sub"}, files, {"a.txt"}},
        {{"a.txt", "sub"}, files_and_directories, {"a.txt", "sub"}},
        {{"b.txt"}, files_and_directories, {"b.txt"}},
        {{}, files_and_directories, {}},
    };
    for (const auto& c : cases) {
        kept_names names;
        for (const auto& name : c.kept)
            names.kept.push_back(platform::compared_form(name));
        EXPECT_EQ(platform::find_files(prefix + "*", prefix.size(), names, c.wanted), 0);
        std::sort(names.found_names.begin(), names.found_names.end());
        EXPECT_EQ(names.found_names, c.found) << c.kept.size() << " kept";
        for (const char* name : {"a.txt", "b.txt"})
            EXPECT_NE(std::find(names.offered.begin(), names.offered.end(), platform::compared_form(name)),
                      names.offered.end())
                << name << " not offered";
    }
}

}  // namespace
