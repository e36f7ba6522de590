// The records of a list file (names) or of a report (lines), split as the bytes
// arrive, and the loop that reads such a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace lines {

// Splits bytes into records. A line list or a report drops a 0x1A that is the file's
// last byte and withholds every CR; in a NUL list both are bytes of the names.
//
// A list's first LF or NUL byte decides its kind. No name holds a NUL, so a NUL
// always ends one and never makes an empty one. After a NUL it is a NUL list, in
// which every other byte (LF, CR, 0x1A) belongs to the names. After an LF it is a
// line list: LF ends a name, and a blank line is an empty name.
//
// A nul_list is a NUL list from its first byte, whatever separator comes first.
//
// A report is lines: LF ends each, and every other byte, NUL too, belongs to it.
// A record holds at most longest_record bytes, the CRs of a NUL name among them; a
// longer one is dropped in bounded memory, up to its end, and only its place is told.
constexpr std::size_t longest_record = std::size_t{1} << 20;

struct record {
    std::string text;
    // Where it stands: one more than the LFs before it, in a NUL list than the names.
    std::size_t line;
    bool too_long = false;  // then text is empty
};

class record_splitter {
public:
    enum class kind { list, nul_list, report };
    explicit record_splitter(kind of_file);

    // Appends to records every record that this piece of the file completes.
    void feed(std::string_view bytes, std::vector<record>& records);
    // The end of the file: an unterminated last record is the last record.
    void finish(std::vector<record>& records);

private:
    enum class layout { undecided, lines, nul };
    static layout layout_of(kind of_file);

    // A run of ordinary bytes at a time. Each layout's split goes on from at as far as
    // that layout lasts, and returns where it stopped.
    void split(std::string_view bytes, std::vector<record>& records);
    const char* split_lines(const char* at, const char* end, std::vector<record>& records);
    const char* split_nul(const char* at, const char* end, std::vector<record>& records);
    const char* split_undecided(const char* at, const char* end);
    void add(std::string_view run);
    void add_undecided(std::string_view run);
    void decide(layout found);
    // Ends the record with its last run of bytes. False when there was no record to end.
    bool end_record(std::string_view last_run, std::vector<record>& records);

    const layout first_layout;
    const bool nul_ends_records;  // in a line list; a report keeps its NULs
    std::string text;
    // While the layout is undecided: text with its CRs was over the limit, so they are
    // dropped from it, and as a NUL name it is too long.
    bool too_long_for_nul = false;
    bool too_long = false;
    std::size_t line = 1;
    layout now;
    bool line_has_bytes = false;    // in lines: this line is not blank
    bool holding_eof_mark = false;  // a 0x1A that may turn out to be the last byte
};

// Handles the records of a file as they are read.
class record_handler {
public:
    // records may be moved from; the reader empties them afterwards.
    virtual void handle(std::vector<record>& records) = 0;
    // The next read may wait for more: answer every record handled so far first.
    virtual void answer_all() = 0;

protected:
    ~record_handler() = default;
};

// Reads file to its end through splitter, handing every piece's records to handler.
// Ends with everything handled answered. False when a read failed, and system_error()
// of file tells why; the unfinished last record is then not handled, since it may be
// cut short.
bool read_records(platform::input_file& file, record_splitter& splitter, record_handler& handler);

}  // namespace lines
