#include "check_mode.h"

#include <string>
#include <utility>

#include "driver/ordered_reads.h"
#include "driver/records.h"
#include "driver/result_line.h"
#include "driver/settings.h"

#include "error_reasons.h"
#include "input_sources.h"
#include "read_run.h"

namespace driver {

namespace {

// What checking one report came to.
struct report_tally {
    std::size_t ok = 0, failed = 0, unreadable = 0, not_checked = 0, malformed = 0;
    std::size_t looked_up = 0, not_found = 0;  // entries whose files were looked for, and not found
    std::size_t checked() const { return ok + failed + unreadable; }
    bool holds_result_lines() const { return checked() + not_checked > 0; }
    bool none_found() const { return looked_up > 0 && not_found == looked_up; }

    report_tally& operator+=(const report_tally& more)
    {
        ok += more.ok;
        failed += more.failed;
        unreadable += more.unreadable;
        not_checked += more.not_checked;
        malformed += more.malformed;
        looked_up += more.looked_up;
        not_found += more.not_found;
        return *this;
    }
};

// Whether a report checked out, with nothing that a quiet check would have to tell.
bool all_ok(const report_tally& t)
{
    return t.failed == 0 && t.unreadable == 0 && t.malformed == 0 && t.holds_result_lines();
}

// One verdict line per checked entry, in report order, as the options ask; each entry's
// tag is the value that its report holds.
class verdict_lines final : public result_sink {
public:
    verdict_lines(const check_options& options, run_output& output)
        : options(options), output(output), pending(output)
    {
    }
    void put(const std::string& name, entry_tag stored, const reader::file_checksum& result) override
    {
        ++tally.looked_up;
        if (result.code == platform::error_not_found)
            ++tally.not_found;
        if (result.code == platform::error_not_found && options.ignore_missing) {
            ++tally.not_checked;
            return;
        }
        if (result.changed && !options.status_only) {
            flush();  // the lines before it, then the message, then its own line
            output.err(changed_while_read(name));
        }
        std::string verdict;
        if (result.code != 0) {
            ++tally.unreadable;
            verdict = "error " + std::to_string(result.code);
        } else if (result.value == stored) {
            ++tally.ok;
            if (options.quiet)
                return;
            verdict = "OK";
        } else {
            ++tally.failed;
            verdict = "FAILED";
        }
        if (options.status_only)
            return;
        pending.add(result_text(name, verdict));
        if (result.code == 0)
            return;
        flush();  // its line, then why
        output.err(error_reason(name, result, {name_origin::source::report}));
    }
    void flush() override { pending.flush(); }
    // What the verdicts since the last call came to; from then on they count anew.
    report_tally counted() { return std::exchange(tally, {}); }

private:
    const check_options& options;
    run_output& output;
    pending_lines pending;
    report_tally tally;
};

void report_failed(const std::string& report_name, int system_error, run_output& output)
{
    output.err("crc24: cannot read report '" + escaped_name(report_name) +
               "': " + platform::describe(system_error) + "\n");
}

void summarize(const std::string& report_name, const report_tally& t, run_output& output)
{
    std::string text = "crc24: " + escaped_name(report_name) + ": ";
    if (!t.holds_result_lines() && t.malformed > 0)
        text += "no result line, only " + std::to_string(t.malformed) +
                " malformed lines; it may be another tool's file, such as a sha256sum list";
    else if (!t.holds_result_lines())
        text += "no result line";
    else
        text += std::to_string(t.checked()) + " checked: " + std::to_string(t.ok) + " OK, " +
                std::to_string(t.failed) + " FAILED, " + std::to_string(t.unreadable) +
                " could not be read; " + std::to_string(t.not_checked) + " not checked, " +
                std::to_string(t.malformed) + " malformed";
    output.err(text + "\n");
}

// Hands the entries of one report to the reads, in report order, as its lines arrive.
class report_entries final : public record_handler {
public:
    report_entries(const std::string& report_name, bool tell_malformed, ordered_reads& reads,
                   run_output& output)
        : report_name(report_name), tell_malformed(tell_malformed), reads(reads), output(output)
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
        reads.finish_all();  // the verdicts before it come out before the message
        output.err(message);
    }
    void result_line_seen()
    {
        if (result_line_found)
            return;
        result_line_found = true;
        output.err(std::exchange(withheld, {}));  // no verdict comes before the first result line
    }

    static constexpr std::size_t malformed_told = 10;
    bool result_line_found = false;
    std::string withheld;  // the messages of the malformed lines before the first result line

    const std::string& report_name;
    const bool tell_malformed;
    ordered_reads& reads;
    run_output& output;
};

struct report_outcome {
    bool read_to_end;  // when not, that was reported
    report_tally tally;
};

// Checks one report's entries; every verdict is out by its return.
report_outcome check_report(const input_source& source, const check_options& options, ordered_reads& reads,
                            verdict_lines& lines, run_output& output)
{
    platform::input_file report;
    if (!open_source(source, report)) {
        report_failed(source.name, report.system_error(), output);
        return {false, {}};
    }
    report_entries entries(source.name, !options.status_only, reads, output);
    record_splitter splitter(record_splitter::kind::report);
    const bool read_to_end = read_records(report, splitter, entries);
    report_tally tally = lines.counted();
    tally += entries.tally;
    if (!read_to_end) {
        report_failed(source.name, report.system_error(), output);
    } else if (!options.status_only) {
        if (!options.quiet || !all_ok(tally))
            summarize(source.name, tally, output);
        if (tally.none_found())
            output.err(none_found_hint(source.name));
    }
    return {read_to_end, tally};
}

}  // namespace

int check_reports(args::typed_arguments reports, const check_options& options, const run_settings& settings,
                  run_output& output)
{
    bool every_report_read = true;
    expanded_operands sources = expand_operands(reports, every_report_read, output);
    verdict_lines lines(options, output);
    read_run run(settings, output.meter(), lines);
    bool every_report_ok = true;
    std::size_t checked = 0;
    const auto check_one = [&](const input_source& source) {
        const auto [read_to_end, t] = check_report(source, options, run.window(), lines, output);
        every_report_read = read_to_end && every_report_read;
        every_report_ok = every_report_ok && all_ok(t);
        checked += t.checked();
    };
    hand_over(
        sources,
        [&](std::string name) {
            check_one({std::move(name), false});
        },
        [&] {
            check_one({"-", true});
        });
    // Missing files left out could leave nothing checked at all, which would pass unseen.
    if (checked == 0 && options.ignore_missing && !options.status_only)
        output.err("crc24: no entry was checked\n");
    return every_report_read && every_report_ok && checked > 0 ? 0 : 1;
}

}  // namespace driver
