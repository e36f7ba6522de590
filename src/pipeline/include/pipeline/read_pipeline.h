// The wiring of one run's reads, which each mode builds: the gate of the work ahead, the
// reads ahead, the workers and the ordered window.
#pragma once

#include <memory>

#include "crc24/kernels.h"
#include "pipeline/name_feed.h"
#include "pipeline/ordered_reads.h"
#include "pipeline/read_meter.h"
#include "reader/ahead_reads.h"
#include "threads/turn_gate.h"
#include "threads/worker_pool.h"

namespace pipeline {

class read_pipeline {
public:
    // threads read files at once, each through kernel, small files as io says.
    read_pipeline(unsigned threads, crc24::kernel_function kernel, reader::io_path io, read_meter* meter,
                  result_sink& results);
    // Hands over every result still to come; then the workers stop.
    ~read_pipeline();
    read_pipeline(const read_pipeline&) = delete;
    read_pipeline& operator=(const read_pipeline&) = delete;

    ordered_reads& window() { return reads; }
    // The names to read, with a directory walked when recursive; the walk makes its
    // listings ahead on the run's workers.
    name_feed feed(bool recursive) { return {reads, gate, workers.get(), recursive}; }

private:
    // Each outlives what uses it; the workers, which pass the gate and may still hold
    // tasks of the window, are stopped before either goes.
    threads::turn_gate gate;
    reader::ahead_reads files;
    std::unique_ptr<threads::worker_pool> workers;  // none with one thread
    ordered_reads reads;
};

}  // namespace pipeline
