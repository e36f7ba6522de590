// The wiring of one run's reads, which each mode builds: the gate of the work ahead,
// the file reads, the workers and the ordered window.
#pragma once

#include <memory>

#include "driver/ordered_reads.h"
#include "driver/progress.h"
#include "driver/settings.h"
#include "threads/worker_pool.h"

#include "file_reads.h"
#include "name_feed.h"
#include "work_ahead.h"

namespace driver {

class read_run {
public:
    read_run(const run_settings& settings, progress_meter* progress, result_sink& results);
    // Hands over every result still to come; then the workers stop.
    ~read_run();
    read_run(const read_run&) = delete;
    read_run& operator=(const read_run&) = delete;

    ordered_reads& window() { return reads; }
    // The names to read, with a directory walked when recursive; the walk makes its
    // listings ahead on the run's workers.
    name_feed feed(bool recursive) { return {reads, ahead, workers.get(), recursive}; }

private:
    // Each outlives what uses it; the workers, which pass the gate and may still hold
    // tasks of the window, are stopped before either goes.
    work_ahead ahead;
    file_reads files;
    std::unique_ptr<threads::worker_pool> workers;  // none with one thread
    ordered_reads reads;
};

}  // namespace driver
