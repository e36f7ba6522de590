#include "reader/ahead_reads.h"

#include <memory>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/small_reads.h"
#include "reader/small_files.h"

namespace reader {

namespace {

// A name looked up ahead of its turn: its facts, or the verdict that needs no turn.
struct looked_up {
    std::optional<platform::name_facts> facts;
    std::optional<file_checksum> missing;
};

looked_up look_up(const std::string& name, platform::device_facts& devices)
{
    int missing = 0;
    auto facts = platform::regular_file_facts(name.c_str(), devices, &missing);
    // Opening it at its turn would find nothing either: no turn need be waited for.
    if (missing != 0)
        return {std::nullopt, file_checksum{.code = platform::error_not_found, .system_error = missing}};
    return {facts, std::nullopt};
}

bool fits_ring(const platform::name_facts& facts)
{
    return facts.version && facts.size < platform::small_reads::room;
}

file_checksum read_regular(const std::string& name, const platform::name_facts& facts, bool memory_only,
                           read_progress* progress, helper_threads& helpers, platform::device_facts& devices,
                           crc24::kernel_function kernel)
{
    const read_options options{.kernel = kernel,
                               .helpers = &helpers,
                               .memory_only = memory_only,
                               .looked_up = facts.version,
                               .devices = &devices,
                               .looked_up_regular = true};
    return read_file(name.c_str(), options, progress);
}

// found_on_disk, where given, is set by the first small file found not in memory; until
// then each small file is read from memory first, on every kind of disk, to find one.
ahead_outcome read_looked_up(const std::string& name, const platform::name_facts& facts,
                             read_progress* progress, helper_threads& helpers,
                             platform::device_facts& devices, crc24::kernel_function kernel,
                             std::atomic<bool>* found_on_disk = nullptr)
{
    const bool finding =
        found_on_disk != nullptr && fits_ring(facts) && !found_on_disk->load(std::memory_order_relaxed);
    // What a spinning disk still has to give is read at the file's turn, by one reader in order.
    file_checksum ahead_of_turn =
        read_regular(name, facts, facts.rotational || finding, progress, helpers, devices, kernel);
    if (ahead_of_turn.waited_for_disk && found_on_disk)
        found_on_disk->store(true, std::memory_order_relaxed);
    if (ahead_of_turn.waited_for_disk && !facts.rotational)
        ahead_of_turn = read_regular(name, facts, false, progress, helpers, devices, kernel);
    // A failure may come of the reads beside it, such as a lack of handles: not a verdict.
    if (ahead_of_turn.waited_for_disk || ahead_of_turn.code != 0)
        return {std::nullopt, true};
    return {ahead_of_turn, true};
}

ahead_outcome read_ahead(const std::string& name, read_progress& progress, helper_threads& helpers,
                         platform::device_facts& devices, crc24::kernel_function kernel,
                         std::atomic<bool>* found_on_disk)
{
    const looked_up found = look_up(name, devices);
    if (!found.facts)
        return found.missing;
    return read_looked_up(name, *found.facts, &progress, helpers, devices, kernel, found_on_disk);
}

// The calling worker's ring, made at its first group while the run has rings left to give;
// the run keeps it until its workers have ended. A worker that shares the process's
// descriptor table gets none: the ring's own descriptor, held to the end, and those of its
// opens would come out of the table that the reads at their turn need under a limit.
platform::small_reads* ring_of_thread(ring_supply& rings)
{
    thread_local bool asked = false;
    thread_local platform::small_reads* ring = nullptr;
    if (!asked) {
        asked = true;
        if (!platform::thread_has_own_descriptors())
            return nullptr;
        unsigned left = rings.left.load();
        while (left > 0 && !rings.left.compare_exchange_weak(left, left - 1)) {
        }
        // Its buffers too may find no memory: the worker then reads as the threads do.
        if (left > 0)
            platform::with_memory([&] {
                std::unique_ptr<platform::small_reads> made = platform::make_small_reads();
                if (!made)
                    return;
                const std::lock_guard guard(rings.lock);
                rings.made.push_back(std::move(made));
                ring = rings.made.back().get();
            });
        // The system refuses rings (an old kernel, a seccomp filter, no memory): no other
        // worker asks.
        if (left > 0 && !ring)
            rings.left.store(0);
    }
    return ring;
}

}  // namespace

// A small file is first read from memory alone, as the threads read it, which is the
// faster way while its data is cached; the small files that would wait for the disk go on
// the ring together, and the rest one by one as ahead reads them. Whatever the ring did not
// read cleanly is read as ahead reads it too, so that every verdict but a value is the
// thread path's. A file on a spinning disk goes on the ring too: with many reads in
// flight, the disk puts them in its own order.
void ahead_reads::group_ahead_of_turn(std::span<const std::string* const> names, helper_threads& helpers,
                                      std::span<ahead_outcome> results)
{
    platform::small_reads* const ring = ring_of_thread(rings);
    gate.ahead_of_turn([&] {
        std::vector<looked_up> found(names.size());
        std::vector<small_file> small;
        std::vector<std::size_t> small_at;
        for (std::size_t i = 0; i < names.size(); ++i) {
            found[i] = look_up(*names[i], devices);
            results[i] = found[i].missing;
            if (!found[i].facts)
                continue;
            if (ring && fits_ring(*found[i].facts)) {
                const auto& facts = *found[i].facts;
                const file_checksum cached =
                    read_regular(*names[i], facts, true, nullptr, helpers, devices, kernel);
                if (!cached.waited_for_disk) {
                    results[i] = {cached.code == 0 ? std::optional(cached) : std::nullopt, true};
                    continue;
                }
                small.push_back({names[i]->c_str(), *facts.version});
                small_at.push_back(i);
            } else {
                results[i] = read_looked_up(*names[i], *found[i].facts, nullptr, helpers, devices, kernel);
            }
        }
        std::vector<std::optional<crc24::crcword>> values(small.size());
        if (!small.empty())
            read_small_files(*ring, small, kernel, values);
        for (std::size_t k = 0; k < small.size(); ++k) {
            const std::size_t i = small_at[k];
            results[i] = values[k]
                             ? ahead_outcome{file_checksum{.value = *values[k]}, true}
                             : read_looked_up(*names[i], *found[i].facts, nullptr, helpers, devices, kernel);
        }
        return true;
    });
}

file_checksum ahead_reads::at_turn(const std::string& name, read_progress* progress, bool looked_up_regular)
{
    const read_options options{.kernel = kernel, .devices = &devices, .looked_up_regular = looked_up_regular};
    return gate.at_turn([&] { return read_file(name.c_str(), options, progress); },
                        [](const file_checksum& first) { return first.out_of_handles; });
}

// Inside the gate from the first look at the name on: asking what disk it is on may take a
// handle too.
ahead_outcome ahead_reads::ahead_of_turn(const std::string& name, read_progress& progress,
                                         helper_threads& helpers)
{
    std::atomic<bool>* const finding = io == io_path::ring_for_disk ? &found_on_disk : nullptr;
    return gate.ahead_of_turn([&] { return read_ahead(name, progress, helpers, devices, kernel, finding); });
}

// Cached, the ring loses to the threads: 20,000 cached small files took 1.2 times as long.
bool ahead_reads::groups_now() const
{
    return io == io_path::ring ||
           (io == io_path::ring_for_disk && found_on_disk.load(std::memory_order_relaxed));
}

}  // namespace reader
