// The checksum of one file: values over the read block's edges, and the error codes of
// files that cannot be read.
#include "reader/read_file.h"

#include <atomic>
#include <filesystem>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "read_values.h"
#include "reference.h"
#include "temp_dir.h"

namespace {

using reader::file_checksum;
using reader::read_block;
using reader::read_file;
using reader::read_progress;

TEST(Reader, FilesAcrossTheReadBlock)
{
    temp_dir dir;
    const auto data = random_bytes(3 * read_block + 5, 2);
    for (std::size_t len :
         {std::size_t{0}, std::size_t{3}, read_block - 1, read_block, read_block + 1, 3 * read_block + 5}) {
        const std::vector<byte> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(len));
        const auto file = dir.write("data.bin", std::string(part.begin(), part.end()));
        const file_checksum sum = read_file(file.string().c_str(), {}, nullptr);
        EXPECT_EQ(whole_value(sum), reported(part)) << "length " << len;
    }
}

TEST(Reader, FilesThatCannotBeReadGiveTheirCode)
{
    temp_dir dir;
    const std::pair<std::string, int> cases[] = {
        {(dir.path() / "missing").string(), 23},
        {(dir.path() / "missing" / "below").string(), 23},
        {"", 23},
        {dir.path().string(), 24},
    };
    for (const auto& [name, code] : cases) {
        const file_checksum sum = read_file(name.c_str(), {}, nullptr);
        EXPECT_EQ(sum.code, code) << name;
        EXPECT_FALSE(sum.waited_for_disk) << name;
    }
}

std::optional<platform::file_version> version_of(const std::filesystem::path& name)
{
    platform::input_file file;
    return file.open(name.string().c_str()) ? file.version() : std::nullopt;
}

// Each report of a read's progress, in order: done, then the size it reads up to.
class progress_log final : public read_progress {
public:
    void advanced(std::uint64_t done, std::uint64_t total) override { told.emplace_back(done, total); }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
};

// A file whose look-up by name, just before its open, found another version than the one
// opened was replaced or written in between: it is read again whole, looked at anew. Its
// progress shows both reads, the first one up to the size that the look-up found; a
// look-up that found the file as it is gives one read.
TEST(Reader, AFileThatIsNotWhatItsLookUpFoundIsReadAgain)
{
    temp_dir dir;
    const std::string text = "the file as it is now";
    const auto file = dir.write("now.txt", text);
    const auto other = dir.write("other.txt", "another file, of another length");
    const platform::file_version as_it_is = *version_of(file);
    auto before_it_grew = as_it_is;
    before_it_grew.size -= 5;
    const platform::file_version another = *version_of(other);
    const std::uint64_t size = text.size();
    const struct {
        const char* found;
        platform::file_version looked_up;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    } cases[] = {
        {"another file", another, {{size, another.size}, {size, size}}},
        {"the file before it grew", before_it_grew, {{size, before_it_grew.size}, {size, size}}},
        {"the file as it is", as_it_is, {{size, size}}},
    };
    for (const auto& c : cases) {
        progress_log progress;
        const file_checksum sum = read_file(file.string().c_str(), {.looked_up = c.looked_up}, &progress);
        EXPECT_EQ(sum.code, 0) << c.found;
        EXPECT_FALSE(sum.changed) << c.found;
        EXPECT_EQ(sum.value, reported(std::vector<byte>(text.begin(), text.end()))) << c.found;
        EXPECT_EQ(progress.told, c.told) << c.found;
    }
}

// A write in place sets the times as it begins, so a read inside it sees part old and part
// new data under the times that the write ends with. A file changed just now is read again
// after a pause: a first read whose bytes the second does not give again is no value, and
// the file is read once more.
TEST(Reader, AFileChangedJustNowIsReadAgainAfterAPause)
{
    static std::atomic<int> calls;
    // The first block comes out other than the file's bytes, as a read inside a write would.
    const crc24::kernel_function torn_at_first = [](crcword accum, const byte* data, std::size_t len) {
        return crc24::portable(calls++ == 0 ? accum ^ 1 : accum, data, len);
    };
    temp_dir dir;
    const auto data = random_bytes(5000, 4);
    const auto file = dir.write("new.bin", std::string(data.begin(), data.end()));
    calls = 0;
    const file_checksum sum = read_file(file.string().c_str(), {.kernel = torn_at_first}, nullptr);
    // Time only moves on: a file changed lately after the read was so during it.
    if (!platform::changed_lately(*version_of(file)))
        GTEST_SKIP() << "the read took longer than the window in which a file counts as changed just now";
    EXPECT_EQ(sum.code, 0);
    EXPECT_EQ(sum.value, reported(data));
}

}  // namespace
