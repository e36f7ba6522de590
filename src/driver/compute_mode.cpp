#include "compute_mode.h"

#include <string>
#include <vector>

#include "pipeline/ordered_reads.h"
#include "lines/banner.h"
#include "lines/records.h"
#include "platform/errors.h"
#include "lines/result_line.h"
#include "driver/settings.h"
#include "reader/read_file.h"

#include "directory_change.h"
#include "error_reasons.h"
#include "input_sources.h"
#include "pipeline/name_feed.h"
#include "pipeline/read_pipeline.h"
#include "texts.h"

namespace driver {

using lines::banner_line;
using lines::changed_while_read;
using lines::escaped_name;
using lines::longest_record;
using lines::progress_line;
using lines::read_records;
using lines::record;
using lines::record_handler;
using lines::record_splitter;
using lines::result_text;
using pipeline::entry_tag;
using pipeline::name_feed;
using pipeline::read_pipeline;
using pipeline::ordered_reads;
using pipeline::result_sink;

namespace {

// The result lines, each run of them written out in one piece, each line with its line
// end, and the status they give.
class result_lines final : public result_sink {
public:
    result_lines(run_output& output, name_origin origin) : output(output), pending(output), origin(origin) {}
    void put(const std::string& name, entry_tag, const reader::file_checksum& result) override
    {
        if (result.changed) {
            flush();  // the lines before it, then the message, then its own line
            output.err(changed_while_read(name));
        }
        const std::string verdict = result.code == 0
                                        ? std::to_string(static_cast<unsigned long>(result.value))
                                        : "error " + std::to_string(result.code);
        pending.add(result_text(name, verdict));
        if (result.code == 0)
            return;
        rc = 1;
        flush();  // its line, then why
        output.err(error_reason(name, result, origin));
    }
    void flush() override { pending.flush(); }
    int status() const { return rc; }

private:
    run_output& output;
    pending_lines pending;
    const name_origin origin;
    int rc = 0;
};

// Every name of a list, handed to the reads as it is read.
class list_names final : public record_handler {
public:
    list_names(const std::string& list_name, ordered_reads& reads, name_feed& feed, run_output& output)
        : list_name(list_name), reads(reads), feed(feed), output(output)
    {
    }
    void handle(std::vector<record>& names) override
    {
        for (record& name : names) {
            if (!name.too_long) {
                feed.add(std::move(name.text));
                continue;
            }
            reads.finish_all();  // the lines before it come out before the message
            output.err("crc24: " + escaped_name(list_name) + ": line " + std::to_string(name.line) +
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
    run_output& output;
};

// Reads every name of each list in turn, as the names arrive; 1 when a list could
// not be read to its end, which was reported.
int read_lists(const std::vector<input_source>& lists, record_splitter::kind kind, ordered_reads& reads,
               name_feed& feed, run_output& output)
{
    int rc = 0;
    for (const input_source& list : lists) {
        platform::input_file file;
        list_names names(list.name, reads, feed, output);
        record_splitter splitter(kind);
        if (open_source(list, file) && read_records(file, splitter, names)) {
            rc |= names.none_skipped ? 0 : 1;
            continue;
        }
        output.err("crc24: cannot read list file '" + escaped_name(list.name) +
                   "': " + platform::describe(file.system_error()) + "\n");
        rc = 1;
    }
    return rc;
}

// Standard input is read at its turn, on this thread, after every line before it is out.
void read_names(expanded_operands& names, ordered_reads& reads, name_feed& feed, result_lines& lines,
                crc24::kernel_function kernel, progress_meter* meter)
{
    hand_over(
        names, [&feed](std::string name) { feed.add(std::move(name)); },
        [&] {
            reads.finish_all();
            if (meter)
                meter->start("-");
            const reader::file_checksum result = reader::read_standard_input(kernel, meter);
            if (meter)
                meter->finish();
            lines.put("-", {}, result);
            lines.flush();
        });
}

void write_banner(const char* program, run_output& output)
{
    output.err(std::string(progress_line) + "\n");
    // The empty line goes with the banner, so that each result line leaves whole.
    output.out(banner_line(program) + "\n");
}

}  // namespace

int compute_names(const parsed_command& command, const char* program, const run_settings& settings,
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
    result_lines lines(output, {name_origin::source::command_line, command.recursive});
    read_pipeline run(settings.threads, settings.kernel, settings.io, output.meter(), lines);
    name_feed feed = run.feed(command.recursive);
    read_names(names, run.window(), feed, lines, settings.kernel, output.meter());
    run.window().finish_all();
    return (every_directory_listed ? 0 : 1) | lines.status();
}

int compute_lists(const parsed_command& command, const char* program, const run_settings& settings,
                  run_output& output)
{
    std::vector<input_source> sources = list_sources(command.operands);
    if (!command.directories.empty() &&
        !(anchor_here(sources, output) && enter_directories(command.directories, output)))
        return 1;
    write_banner(program, output);
    result_lines lines(output, {name_origin::source::list, command.recursive});
    read_pipeline run(settings.threads, settings.kernel, settings.io, output.meter(), lines);
    name_feed feed = run.feed(command.recursive);
    const auto kind = command.nul_lists ? record_splitter::kind::nul_list : record_splitter::kind::list;
    const int rc = read_lists(sources, kind, run.window(), feed, output);
    run.window().finish_all();
    return rc | lines.status();
}

}  // namespace driver
