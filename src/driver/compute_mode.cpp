#include "driver/compute_mode.h"

#include <string>
#include <vector>

#include "driver/file_checks.h"
#include "driver/input_sources.h"
#include "driver/name_feed.h"
#include "driver/ordered_checks.h"
#include "driver/records.h"
#include "driver/report.h"
#include "driver/settings.h"
#include "driver/texts.h"
#include "driver/work_ahead.h"

namespace {

// The result lines, each run of them written out in one piece, each line with its line
// end, and the status they give.
class result_lines final : public result_sink {
public:
    explicit result_lines(run_output& output) : output(output), pending(output) {}
    void take(const std::string& name, const file_result& result) override
    {
        if (result.changed) {
            flush();  // the lines before it, then the message, then its own line
            output.err(changed_while_read(name));
        }
        const std::string verdict = result.valid ? std::to_string(static_cast<unsigned long>(result.value))
                                                 : "error " + std::to_string(result.code);
        pending.add(result_text(name, verdict));
        if (!result.valid)
            rc = 1;
    }
    void flush() override { pending.flush(); }
    int status() const { return rc; }

private:
    run_output& output;
    pending_lines pending;
    int rc = 0;
};

// Every name of a list, handed to the checks as it is read.
class list_names final : public record_taker {
public:
    list_names(const std::string& list_name, ordered_checks& checks, name_feed& feed, run_output& output)
        : list_name(list_name), checks(checks), feed(feed), output(output)
    {
    }
    void take(std::vector<record>& names) override
    {
        for (record& name : names) {
            if (!name.too_long) {
                feed.add(std::move(name.text));
                continue;
            }
            checks.finish_all();  // the lines before it come out before the message
            output.err("crc24: " + escaped_name(list_name) + ": line " + std::to_string(name.line) +
                       ": a name longer than " + std::to_string(longest_record) + " bytes, skipped\n");
            all_taken = false;
        }
    }
    void answer_all() override { checks.finish_all(); }

    bool all_taken = true;

private:
    const std::string& list_name;
    ordered_checks& checks;
    name_feed& feed;
    run_output& output;
};

// Checks every name of each list in turn, as the names arrive; 1 when a list could
// not be read to its end, which was reported.
int check_lists(const std::vector<input_source>& lists, ordered_checks& checks, name_feed& feed,
                run_output& output)
{
    int rc = 0;
    for (const input_source& list : lists) {
        platform::input_file file;
        list_names names(list.name, checks, feed, output);
        record_splitter splitter(record_splitter::kind::list);
        if (open_source(list, file) && read_records(file, splitter, names)) {
            rc |= names.all_taken ? 0 : 1;
            continue;
        }
        output.err("crc24: cannot read list file '" + escaped_name(list.name) +
                   "': " + platform::describe(file.system_error()) + "\n");
        rc = 1;
    }
    return rc;
}

// Standard input is read at its turn, on this thread, after every line before it is out.
void check_names(expanded_operands& names, ordered_checks& checks, name_feed& feed, result_lines& lines,
                 crc24::kernel_function kernel, progress_meter* meter)
{
    hand_over(
        names, [&feed](std::string name) { feed.add(std::move(name)); },
        [&] {
            checks.finish_all();
            if (meter)
                meter->start("-");
            const file_result result = check_standard_input(kernel, meter);
            if (meter)
                meter->finish();
            lines.take("-", result);
            lines.flush();
        });
}

}  // namespace

int compute(startup::typed_arguments operands, bool list_mode, bool recursive, const char* program,
            const run_settings& settings, run_output& output)
{
    // Patterns are expanded before anything is written.
    bool every_directory_listed = true;
    const auto wanted =
        recursive ? platform::pattern_matches::files_and_directories : platform::pattern_matches::files;
    const std::vector<input_source> lists = list_mode ? list_sources(operands) : std::vector<input_source>{};
    expanded_operands names;
    if (!list_mode)
        names = expand_operands(operands, every_directory_listed, output, wanted);
    output.err(std::string(progress_line) + "\n");
    // The empty line goes with the banner, so that each result line leaves whole.
    output.out(banner_line(program) + "\n");
    result_lines lines(output);
    work_ahead ahead;  // before the checks, whose workers pass it until they stop
    file_checks files(ahead, settings.kernel);
    ordered_checks checks(settings.threads, files.steps(), output.meter(), lines);
    name_feed feed(checks, ahead, recursive);
    int rc = every_directory_listed ? 0 : 1;
    if (list_mode)
        rc |= check_lists(lists, checks, feed, output);
    else
        check_names(names, checks, feed, lines, settings.kernel, output.meter());
    checks.finish_all();
    return rc | lines.status();
}
