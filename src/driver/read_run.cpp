#include "read_run.h"

#include "platform/process.h"
#include "reader/read_file.h"

namespace driver {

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

}  // namespace

read_run::read_run(const run_settings& settings, progress_meter* progress, result_sink& results)
    : files(ahead, settings.kernel, settings.io),
      workers(workers_for(settings.threads)),
      reads(workers.get(), files.steps(), progress, results)
{
}

// The window's batches may still wait in the pool's queue, and its reads lend tasks to the
// pool: every result comes out first, and the pool stops while the window is still there.
read_run::~read_run()
{
    reads.finish_all();
    workers.reset();
}

}  // namespace driver
