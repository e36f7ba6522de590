// The names that go into the window of reads, with directories walked where asked.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pipeline/ordered_reads.h"
#include "threads/worker_pool.h"

#include "threads/turn_gate.h"
#include "walk/tree_walk.h"

namespace pipeline {

class name_feed {
public:
    // With recursive, a name that is a directory, also through a link, gives way to
    // the names below it. The listings are made ahead on the run's workers, when it has
    // any, and pass the run's gate, which outlives them.
    name_feed(ordered_reads& reads, threads::turn_gate& gate, threads::worker_pool* workers, bool recursive)
        : reads(reads), gate(gate), workers(workers), recursive(recursive)
    {
    }

    void add(std::string name);

    // Receives a name that a walk gives; cannot_walk when it stands for a directory that
    // could not be listed, or for a root that could not be looked up.
    using found_name = std::function<void(std::string name, bool cannot_walk)>;
    // The names that add with recursive would read, each handed to found in its stead.
    void walk(std::string name, const found_name& found);

    // A walk looked up and begun: where its name is a directory, its first listings are made
    // on the run's workers from now on, while the run reads other names.
    struct begun_walk {
        std::string name;
        int error = 0;                          // of its look-up
        std::unique_ptr<walk::tree_walk> tree;  // none where its name is no directory
    };
    begun_walk begin_walk(std::string name);
    // The names of a begun walk, handed to found as walk hands them.
    void go_through(begun_walk& begun, const found_name& found);

    // True when name, after links, names nothing now, so that its check would give error 23.
    bool names_nothing(const std::string& name);

private:
    bool is_directory(const std::string& name, int& error);

    ordered_reads& reads;
    threads::turn_gate& gate;
    threads::worker_pool* const workers;
    const bool recursive;
};

}  // namespace pipeline
