// The audit of a check: the files under directories that no entry of the reports names.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "modes/known_names.h"
#include "pipeline/ordered_reads.h"

#include "pipeline/name_feed.h"

namespace modes {

// The names of the reports' entries, held while they are checked.
struct entry_names {
    known_names named;    // entries with a value, or an error that says the file was there
    known_names missing;  // entries stored as error 23: no file was there when they were made

    void add(std::string_view name, bool was_missing) { (was_missing ? missing : named).add(name); }
    // After the last add.
    void sort()
    {
        named.sort();
        missing.sort();
    }
};

// Goes through each walk, begun as -r begins it, and hands each file there that no entry
// names to the reads unread, after every entry before it. An entry stored as missing names
// no file: where its name names one now, that file is new too. A directory that cannot be
// walked is read instead, so that it gets the line that -r gives it.
void find_new_files(std::vector<pipeline::name_feed::begun_walk>& walks, const entry_names& entries,
                    pipeline::name_feed& feed, pipeline::ordered_reads& reads);

}  // namespace modes
