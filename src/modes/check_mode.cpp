#include "modes/check_mode.h"

#include <optional>
#include <string>
#include <utility>

#include "lines/records.h"
#include "lines/result_line.h"
#include "modes/request.h"
#include "pipeline/name_feed.h"
#include "pipeline/ordered_reads.h"
#include "pipeline/read_pipeline.h"
#include "platform/errors.h"

#include "directory_change.h"
#include "error_reasons.h"
#include "input_sources.h"
#include "new_files.h"
#include "report_tally.h"
#include "result_writer.h"

namespace modes {

using lines::escaped_name;
using lines::longest_record;
using lines::parse_report_line;
using lines::read_records;
using lines::record;
using lines::record_handler;
using lines::record_splitter;
using lines::report_line;
using pipeline::entry_tag;
using pipeline::name_feed;
using pipeline::ordered_reads;
using pipeline::read_pipeline;

namespace {

// One verdict per checked entry, in report order, as the options ask; each entry's tag is
// the value that its report holds.
class check_verdicts final : public verdict_rules {
public:
    explicit check_verdicts(const check_options& options) : options(options) {}
    std::optional<std::string> verdict(entry_tag stored, const reader::file_checksum& result) override
    {
        ++tally.looked_up;
        if (result.code == platform::error_not_found)
            ++tally.not_found;
        if (result.code == platform::error_not_found && options.ignore_missing) {
            ++tally.not_checked;
            return std::nullopt;
        }
        std::string verdict;
        if (result.code != 0) {
            ++tally.unreadable;
            verdict = "error " + std::to_string(result.code);
        } else if (result.value == stored) {
            ++tally.ok;
            if (options.quiet)
                return std::nullopt;
            verdict = "OK";
        } else {
            ++tally.failed;
            verdict = "FAILED";
        }
        return options.status_only ? std::nullopt : std::optional(verdict);
    }
    // A file that no entry names; it is not read.
    std::optional<std::string> unread_verdict() override
    {
        ++tally.new_files;
        return options.status_only ? std::nullopt : std::optional<std::string>("NEW");
    }
    // What the verdicts since the last call came to; from then on they count anew.
    report_tally counted() { return std::exchange(tally, {}); }

private:
    const check_options& options;
    report_tally tally;
};

void report_failed(const std::string& report_name, int system_error, ordered_reads& reads)
{
    reads.add_note("crc24: cannot read report '" + escaped_name(report_name) +
                   "': " + platform::describe(system_error) + "\n");
}

// Hands the entries of one report to the reads, in report order, as its lines arrive.
class report_entries final : public record_handler {
public:
    report_entries(const std::string& report_name, bool tell_malformed, ordered_reads& reads,
                   entry_names* known)
        : report_name(report_name), tell_malformed(tell_malformed), reads(reads), known(known)
    {
    }
    void handle(std::vector<record>& text_lines) override
    {
        for (const record& text : text_lines) {
            if (text.too_long)
                malformed(text.line, "longer than " + std::to_string(longest_record) + " bytes");
            else
                add_line(parse_report_line(text.text), text.line);
        }
    }
    void answer_all() override { reads.finish_all(); }

    report_tally tally;  // of the lines that name no entry to check

private:
    void add_line(report_line line, std::size_t line_number)
    {
        if (known && (line.what == report_line::kind::value || line.what == report_line::kind::error))
            known->add(line.name,
                       line.what == report_line::kind::error && line.number == platform::error_not_found);
        switch (line.what) {
        case report_line::kind::skipped:
            return;
        case report_line::kind::error:
            result_line_seen();
            ++tally.not_checked;
            return;
        case report_line::kind::value:
            result_line_seen();
            reads.add(std::move(line.name), line.number);
            return;
        case report_line::kind::malformed:
            malformed(line_number, "not a result line");
        }
    }
    // Told only for the first few: a file of another kind would bury everything else.
    // Until a result line shows that this is a report, they are held back: a file with
    // none gets one line in its summary instead.
    void malformed(std::size_t line_number, const std::string& why)
    {
        ++tally.malformed;
        if (!tell_malformed || tally.malformed > malformed_told + 1)
            return;
        std::string message = "crc24: " + escaped_name(report_name) + ": line " + std::to_string(line_number);
        message += tally.malformed > malformed_told
                       ? " and on: more malformed lines, counted in the summary only\n"
                       : ": " + why + "\n";
        if (!result_line_found) {
            withheld += message;
            return;
        }
        reads.add_note(message);
    }
    void result_line_seen()
    {
        if (result_line_found)
            return;
        result_line_found = true;
        if (!withheld.empty())
            reads.add_note(std::exchange(withheld, {}));  // no verdict comes before the first result line
    }

    static constexpr std::size_t malformed_told = 10;
    bool result_line_found = false;
    std::string withheld;  // the messages of the malformed lines before the first result line

    const std::string& report_name;
    const bool tell_malformed;
    ordered_reads& reads;
    entry_names* const known;  // with --new, where the names of the entries go
};

struct report_outcome {
    bool read_to_end;  // when not, that was reported
    report_tally tally;
};

// Checks one report's entries; every verdict is out by its return, and the summary is
// left to the caller.
report_outcome check_report(const input_source& source, const check_options& options, ordered_reads& reads,
                            check_verdicts& verdicts, entry_names* known)
{
    platform::input_file report;
    if (!open_source(source, report)) {
        report_failed(source.name, report.system_error(), reads);
        return {false, {}};
    }
    report_entries entries(source.name, !options.status_only, reads, known);
    record_splitter splitter(record_splitter::kind::report);
    const bool read_to_end = read_records(report, splitter, entries);
    report_tally tally = verdicts.counted();
    tally += entries.tally;
    if (!read_to_end)
        report_failed(source.name, report.system_error(), reads);
    return {read_to_end, tally};
}

}  // namespace

int check_reports(args::typed_arguments reports, const check_options& options,
                  const std::vector<std::string>& directories, const run_settings& settings,
                  run_output& output, option_test spelled_as_option)
{
    bool every_report_read = true;
    expanded_operands typed = expand_operands(reports, every_report_read, output);
    std::vector<input_source> sources;
    hand_over(
        typed,
        [&](std::string name) {
            sources.push_back({std::move(name), false});
        },
        [&] {
            sources.push_back({"-", true});
        });
    if (!directories.empty() && !(anchor_here(sources, output) && enter_directories(directories, output)))
        return 1;
    check_verdicts verdicts(options);
    result_writer lines(output, verdicts, {name_origin::source::report});
    read_pipeline run(settings.threads, settings.kernel, settings.io, output.meter(), lines);
    const bool audit = !options.new_directories.empty();
    // The audit's walks begin now: their first listings are made on the workers while the
    // reports are checked, and wait for them only where they are not yet made.
    name_feed feed = run.feed(true);
    std::vector<name_feed::begun_walk> walks;
    for (const std::string& directory : options.new_directories)
        walks.push_back(feed.begin_walk(directory));
    entry_names known;
    // With --new, the last report's summary waits to count the new files.
    std::optional<std::pair<std::string, report_tally>> held_summary;
    // A quiet check tells a report only when something in it was not OK.
    const auto write_summary = [&](bool counts_new) {
        if (!held_summary)
            return;
        const auto& [name, t] = *held_summary;
        if (!options.quiet || anything_not_ok(t))
            run.window().add_note(summary_line(name, t, counts_new));
        if (t.none_found())
            run.window().add_note(none_found_hint(name));
        held_summary.reset();
    };
    bool all_ok = true;
    std::size_t checked = 0;
    for (const input_source& source : sources) {
        write_summary(false);
        const auto [read_to_end, t] =
            check_report(source, options, run.window(), verdicts, audit ? &known : nullptr);
        every_report_read = read_to_end && every_report_read;
        all_ok = all_ok && !anything_not_ok(t);
        checked += t.checked();
        if (read_to_end && !options.status_only)
            held_summary.emplace(source.name, t);
        if (!audit)
            write_summary(false);
    }
    if (audit) {
        known.sort();
        // The names come from the walk of the --new directories, typed as -r's.
        lines.names_from({name_origin::source::command_line, true, spelled_as_option});
        find_new_files(walks, known, feed, run.window());
        run.window().finish_all();
        const report_tally found = verdicts.counted();
        all_ok = all_ok && found.new_files == 0 && found.unreadable == 0;
        if (held_summary)
            held_summary->second.new_files = found.new_files;
        write_summary(true);
    }
    // Missing files left out could leave nothing checked at all, which would pass unseen.
    if (checked == 0 && options.ignore_missing && !options.status_only)
        run.window().add_note("crc24: no entry was checked\n");
    return every_report_read && all_ok && checked > 0 ? 0 : 1;
}

}  // namespace modes
