#include "result_writer.h"

#include "lines/result_line.h"

namespace modes {

void result_writer::put(const std::string& name, pipeline::entry_tag tag, const reader::file_checksum& result)
{
    const std::optional<std::string> verdict = rules.verdict(tag, result);
    if (!verdict)
        return;
    if (result.changed)
        note(lines::changed_while_read(name));
    pending.add(lines::result_text(name, *verdict));
    if (result.code != 0)
        note(error_reason(name, result, origin));
}

void result_writer::put_unread(const std::string& name)
{
    if (const std::optional<std::string> verdict = rules.unread_verdict())
        pending.add(lines::result_text(name, *verdict));
}

void result_writer::note(const std::string& text)
{
    flush();
    output.err(text);
}

}  // namespace modes
