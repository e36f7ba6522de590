// Standard output and standard error of one run, and the meter on standard error's terminal.
#pragma once

#include <string>
#include <string_view>

#include "pipeline/read_meter.h"

namespace modes {

class run_output {
public:
    // progress: the meter on standard error's terminal, or null.
    explicit run_output(pipeline::read_meter* progress) : progress(progress) {}

    // Writes text on standard output. A failed write ends the process with status 1,
    // after a message: the results are lost, and going on would report success.
    void out(std::string_view text);
    // Writes text on standard error, where a failure has nowhere left to be reported.
    void err(std::string_view text);

    pipeline::read_meter* meter() const { return progress; }

private:
    pipeline::read_meter* const progress;
};

// Result lines that go out together, each with its line end. Once they fill a block they
// go out early, so that a long run of results ready at once takes no more memory than that.
class pending_lines {
public:
    explicit pending_lines(run_output& output) : output(output) {}
    void add(std::string_view line);
    void flush();

private:
    run_output& output;
    std::string text;
};

}  // namespace modes
