#include "modes/compute_mode.h"

#include <string>
#include <vector>

#include "modes/request.h"
#include "lines/banner.h"
#include "lines/records.h"
#include "lines/result_line.h"
#include "pipeline/name_feed.h"
#include "pipeline/ordered_reads.h"
#include "pipeline/read_pipeline.h"
#include "platform/errors.h"
#include "reader/read_file.h"

#include "directory_change.h"
#include "error_reasons.h"
#include "input_sources.h"
#include "result_writer.h"

namespace modes {

using lines::banner_line;
using lines::escaped_name;
using lines::longest_record;
using lines::progress_line;
using lines::read_records;
using lines::record;
using lines::record_handler;
using lines::record_splitter;
using pipeline::entry_tag;
using pipeline::name_feed;
using pipeline::ordered_reads;
using pipeline::read_pipeline;

namespace {

// A value or an error for each name, and the status they give.
class value_verdicts final : public verdict_rules {
public:
    std::optional<std::string> verdict(entry_tag, const reader::file_checksum& result) override
    {
        if (result.code == 0)
            return std::to_string(static_cast<unsigned long>(result.value));
        rc = 1;
        return "error " + std::to_string(result.code);
    }
    std::optional<std::string> unread_verdict() override { return std::nullopt; }
    int status() const { return rc; }

private:
    int rc = 0;
};

// Every name of a list, handed to the reads as it is read.
class list_names final : public record_handler {
public:
    list_names(const std::string& list_name, ordered_reads& reads, name_feed& feed)
        : list_name(list_name), reads(reads), feed(feed)
    {
    }
    void handle(std::vector<record>& names) override
    {
        for (record& name : names) {
            if (!name.too_long) {
                feed.add(std::move(name.text));
                continue;
            }
            reads.add_note("crc24: " + escaped_name(list_name) + ": line " + std::to_string(name.line) +
                           ": a name longer than " + std::to_string(longest_record) + " bytes, skipped\n");
            none_skipped = false;
        }
    }
    void answer_all() override { reads.finish_all(); }

    bool none_skipped = true;

private:
    const std::string& list_name;
    ordered_reads& reads;
    name_feed& feed;
};

// Reads every name of each list in turn, as the names arrive; 1 when a list could
// not be read to its end, which was reported.
int read_lists(const std::vector<input_source>& lists, record_splitter::kind kind, ordered_reads& reads,
               name_feed& feed)
{
    int rc = 0;
    for (const input_source& list : lists) {
        platform::input_file file;
        list_names names(list.name, reads, feed);
        record_splitter splitter(kind);
        if (open_source(list, file) && read_records(file, splitter, names)) {
            rc |= names.none_skipped ? 0 : 1;
            continue;
        }
        reads.add_note("crc24: cannot read list file '" + escaped_name(list.name) +
                       "': " + platform::describe(file.system_error()) + "\n");
        rc = 1;
    }
    return rc;
}

void write_banner(const char* program, run_output& output)
{
    output.err(std::string(progress_line) + "\n");
    // The empty line goes with the banner, so that each result line leaves whole.
    output.out(banner_line(program) + "\n");
}

}  // namespace

int compute_names(const names_request& command, const char* program, const run_settings& settings,
                  run_output& output)
{
    if (!enter_directories(command.directories, output))
        return 1;
    // Patterns are expanded before anything is written.
    bool every_directory_listed = true;
    expanded_operands names =
        expand_operands(command.operands, every_directory_listed, output,
                        command.recursive ? platform::pattern_matches::files_and_directories
                                          : platform::pattern_matches::files);
    write_banner(program, output);
    value_verdicts verdicts;
    result_writer lines(output, verdicts,
                        {name_origin::source::command_line, command.recursive, command.spelled_as_option});
    {
        read_pipeline run(settings.threads, settings.kernel, settings.io, output.meter(), lines);
        name_feed feed = run.feed(command.recursive);
        hand_over(
            names, [&feed](std::string name) { feed.add(std::move(name)); },
            [&run] { run.window().add_standard_input(); });
    }  // every line out
    return (every_directory_listed ? 0 : 1) | verdicts.status();
}

int compute_lists(const names_request& command, const char* program, const run_settings& settings,
                  run_output& output)
{
    std::vector<input_source> sources = list_sources(command.operands);
    if (!command.directories.empty() &&
        !(anchor_here(sources, output) && enter_directories(command.directories, output)))
        return 1;
    write_banner(program, output);
    value_verdicts verdicts;
    result_writer lines(output, verdicts, {name_origin::source::list, command.recursive});
    int rc = 0;
    {
        read_pipeline run(settings.threads, settings.kernel, settings.io, output.meter(), lines);
        name_feed feed = run.feed(command.recursive);
        const auto kind = command.nul_lists ? record_splitter::kind::nul_list : record_splitter::kind::list;
        rc = read_lists(sources, kind, run.window(), feed);
    }  // every line out
    return rc | verdicts.status();
}

}  // namespace modes
