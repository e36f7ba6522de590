// The one writer of a run's results: the lines on standard output, and the messages on
// standard error that go with them, in the order of the window.
#pragma once

#include <optional>
#include <string>

#include "modes/output.h"
#include "pipeline/ordered_reads.h"
#include "reader/read_file.h"

#include "error_reasons.h"

namespace modes {

// What a mode makes of each entry, counting it as it likes: the verdict that its line
// shows, or none for no line and no message either.
class verdict_rules {
public:
    virtual std::optional<std::string> verdict(pipeline::entry_tag tag,
                                               const reader::file_checksum& result) = 0;
    // For a name handed on unread.
    virtual std::optional<std::string> unread_verdict() = 0;

protected:
    ~verdict_rules() = default;
};

// Each run of lines goes out in one piece. A message of standard error comes after every
// line before it: a file that changed while it was read gets its message, then its line;
// an error line is followed by its reason.
class result_writer final : public pipeline::result_sink {
public:
    result_writer(run_output& output, verdict_rules& rules, name_origin origin)
        : output(output), rules(rules), pending(output), origin(origin)
    {
    }
    void put(const std::string& name, pipeline::entry_tag tag, const reader::file_checksum& result) override;
    void put_unread(const std::string& name) override;
    void note(const std::string& text) override;
    void flush() override { pending.flush(); }

    // Where the names put from now on come from, for the hints of their reasons.
    void names_from(name_origin from) { origin = from; }

private:
    run_output& output;
    verdict_rules& rules;
    pending_lines pending;
    name_origin origin;
};

}  // namespace modes
