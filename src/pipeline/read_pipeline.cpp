#include "pipeline/read_pipeline.h"

#include "platform/process.h"
#include "reader/read_file.h"

namespace pipeline {

namespace {

// The pool starts its threads only as the run hands it work. Each worker opens and closes
// its files in a descriptor table of its own: with one table that all threads share, their
// opens and closes wait on each other, and a run of small cached files spends most of its
// time there. It makes its read buffer before its first task, so that a worker short of
// memory takes no work at all, and the run goes on with the threads that have one.
std::unique_ptr<threads::worker_pool> workers_for(unsigned threads)
{
    if (threads <= 1)
        return nullptr;
    return std::make_unique<threads::worker_pool>(threads, [] {
        platform::keep_descriptors_to_thread();
        return reader::make_thread_buffer();
    });
}

// The reads of a name as the window asks for them; in groups while the reads say so.
turn_reads reads_of(reader::ahead_reads& files, crc24::kernel_function kernel)
{
    turn_reads reads{
        [&files](const std::string& name, reader::read_progress* progress, bool looked_up_regular) {
            return files.at_turn(name, progress, looked_up_regular);
        },
        [&files](const std::string& name, reader::read_progress& progress, reader::helper_threads& helpers) {
            return files.ahead_of_turn(name, progress, helpers);
        }};
    reads.standard_input = [kernel](reader::read_progress* progress) {
        return reader::read_standard_input(kernel, progress);
    };
    reads.group_ahead_of_turn = [&files](std::span<const std::string* const> names,
                                         reader::helper_threads& helpers, std::span<ahead_outcome> results) {
        files.group_ahead_of_turn(names, helpers, results);
    };
    reads.group_size = reader::ahead_reads::group_size;
    reads.grouping_now = [&files] { return files.groups_now(); };
    return reads;
}

}  // namespace

read_pipeline::read_pipeline(unsigned threads, crc24::kernel_function kernel, reader::io_path io,
                             read_meter* meter, result_sink& results)
    : files(gate, kernel, io),
      workers(workers_for(threads)),
      reads(workers.get(), reads_of(files, kernel), meter, results)
{
}

// The window's batches may still wait in the pool's queue, and its reads lend tasks to the
// pool: every result comes out first, and the pool stops while the window is still there.
read_pipeline::~read_pipeline()
{
    reads.finish_all();
    workers.reset();
}

}  // namespace pipeline
