// The floor for reading one file on several threads: THREADS threads, started
// once, read each file in turn in CHUNK_KIB pieces at offsets, each taking the
// next piece in file order from a shared counter, and touch every byte. Each
// thread opens each file by its name and checks its version, as a split read's helper does.
// Usage: read_parallel THREADS CHUNK_KIB FILE...
#include <atomic>
#include <barrier>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "touch.h"

namespace {

// The file that every thread is reading now.
struct shared_file {
    const char* name = nullptr;
    platform::file_version version{};
    std::uint64_t size = 0;
    std::atomic<std::uint64_t> next_chunk{0};
    std::atomic<bool> failed{false};
};

// A chunk's buffer on a cache-line boundary, as the command's own: on some CPUs the
// kernel's copy into a buffer off a 32-byte boundary runs at a third of the speed.
struct chunk_buffer {
    explicit chunk_buffer(std::size_t size) : bytes(new (std::align_val_t{64}) byte[size]) {}
    ~chunk_buffer() { ::operator delete[](bytes, std::align_val_t{64}); }
    chunk_buffer(const chunk_buffer&) = delete;
    chunk_buffer& operator=(const chunk_buffer&) = delete;
    byte* const bytes;
};

std::uint64_t read_chunks(shared_file& file, std::size_t chunk, const chunk_buffer& buffer)
{
    platform::input_file own;
    if (!own.open(file.name) || own.version() != file.version) {
        file.failed = true;
        return 0;
    }
    std::uint64_t all = 0;
    for (;;) {
        const std::uint64_t at = file.next_chunk.fetch_add(1) * chunk;
        if (at >= file.size)
            return all;
        const std::ptrdiff_t got = own.read_at(buffer.bytes, chunk, at);
        if (got < 0 || (got < static_cast<std::ptrdiff_t>(chunk) && at + got < file.size)) {
            file.failed = true;
            return all;
        }
        all ^= touch(buffer.bytes, static_cast<std::size_t>(got));
    }
}

bool whole_number(const char* text, unsigned& value)
{
    try {
        std::size_t used = 0;
        value = static_cast<unsigned>(std::stoul(text, &used));
        return text[used] == '\0' && value > 0;
    } catch (const std::exception&) {
        return false;
    }
}

int fail(const std::string& message)
{
    platform::write(platform::console::err, "read_parallel: " + message + "\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned threads = 0, chunk_kib = 0;
    if (argc < 3 || !whole_number(argv[1], threads) || !whole_number(argv[2], chunk_kib))
        return fail("usage: read_parallel THREADS CHUNK_KIB FILE...");
    const std::size_t chunk = std::size_t{chunk_kib} * 1024;

    shared_file file;
    bool finished = false;
    std::barrier sync(static_cast<std::ptrdiff_t>(threads));
    std::vector<std::uint64_t> touched(threads, 0);
    auto work = [&](unsigned self) {
        const chunk_buffer buffer(chunk);
        for (;;) {
            sync.arrive_and_wait();  // a file is set, or the end
            if (finished)
                return;
            touched[self] ^= read_chunks(file, chunk, buffer);
            sync.arrive_and_wait();  // every thread is done with it
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);

    int rc = 0;
    const chunk_buffer buffer(chunk);
    for (int i = 3; i < argc; ++i) {
        platform::input_file opened;
        const auto version = opened.open(argv[i]) ? opened.version() : std::nullopt;
        if (!version) {
            rc = fail(std::string("not a regular file: ") + argv[i]);
            continue;
        }
        file.name = argv[i];
        file.version = *version;
        file.size = version->size;
        file.next_chunk = 0;
        sync.arrive_and_wait();
        touched[0] ^= read_chunks(file, chunk, buffer);
        sync.arrive_and_wait();
        if (file.failed.exchange(false))
            rc = fail(std::string("cannot read ") + argv[i]);
    }
    finished = true;
    sync.arrive_and_wait();
    for (auto& helper : helpers)
        helper.join();
    print_touched(touched);
    return rc;
}
