#include "args/args.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace startup {

void* (*allocation)(std::size_t size) = std::malloc;

void out_of_memory()
{
    platform::write(platform::console::err, "crc24: out of memory\n");
    std::_Exit(8);
}

void* allocate(std::size_t size)
{
    void* memory = allocation(size);
    if (!memory)
        out_of_memory();
    return memory;
}

char* copy_of(std::string_view text)
{
    char* copy = static_cast<char*>(allocate(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

namespace {

constexpr char quote_mark = '\x01';

// Reads a command line by the quoting rules. Without storage it only measures what it
// would write, so that the block for the vector can be allocated once and both passes
// share one reading of the rules.
class splitter {
public:
    splitter() = default;
    splitter(char** vector, char* text) : vector(vector), text(text) {}

    void split(const char* line)
    {
        for (const char* p = line; *p;) {
            if ((*p == ' ' || *p == '\t') && !in_quotes) {
                close();
                ++p;
            } else if (*p == '"') {
                open(true);
                in_quotes = !in_quotes;
                ++p;
            } else if (*p == '\\') {
                open(false);
                p = backslashes(p);
            } else {
                open(false);
                put(*p++);
            }
        }
        close();  // an unterminated quote runs to the end of the line
    }

    int count = 0;          // arguments found
    std::size_t bytes = 0;  // their bytes, quote marks and NULs included

private:
    // Writes a run of backslashes and returns where reading goes on. Only a run that
    // precedes a double quote is halved, and an odd one then makes the quote literal.
    const char* backslashes(const char* run)
    {
        const std::size_t n = std::strspn(run, "\\");
        const char* after = run + n;
        if (*after != '"') {
            put('\\', n);
            return after;
        }
        put('\\', n / 2);
        if (n % 2 == 0)
            return after;  // the quote opens or closes quoting as usual
        put('"');
        return after + 1;
    }

    void open(bool quoted)
    {
        if (in_argument)
            return;
        in_argument = true;
        if (vector)
            vector[count] = text + bytes;
        ++count;
        if (quoted)
            put(quote_mark);
    }

    void close()
    {
        if (!in_argument)
            return;
        in_argument = false;
        put('\0');
    }

    void put(char c, std::size_t times = 1)
    {
        if (text)
            std::memset(text + bytes, c, times);
        bytes += times;
    }

    char** vector = nullptr;
    char* text = nullptr;
    bool in_argument = false;
    bool in_quotes = false;
};

}  // namespace

arguments _setuparg(const char* program, const char* command_tail)
{
    splitter measure;
    measure.split(command_tail);

    // One block: the pointers, then the strings, the program name first.
    const std::size_t pointers = static_cast<std::size_t>(measure.count) + 2;
    const std::size_t program_size = std::strlen(program) + 1;
    void* const block = allocate(pointers * sizeof(char*) + program_size + measure.bytes);
    char** const vector = static_cast<char**>(block);
    char* const text = reinterpret_cast<char*>(vector + pointers);
    vector[0] = static_cast<char*>(std::memcpy(text, program, program_size));
    splitter fill(vector + 1, text + program_size);
    fill.split(command_tail);
    vector[pointers - 1] = nullptr;

    const arguments expanded = _wildcard(measure.count + 1, vector);
    std::free(block);
    return expanded;
}

arguments _wildcard(int argc, char* const* argv)
{
    argument_list list;
    for (int i = 0; i < argc; ++i) {
        const char* entry = argv[i];
        if (entry[0] == quote_mark)
            list._insertarg(copy_of(entry + 1));
        else if (const char* wildcard = std::strpbrk(entry, "*?"))
            list._expandarg(entry, wildcard);
        else
            list._insertarg(copy_of(entry));
        list.close_group();
    }
    return list.release();
}

argument_list::~argument_list()
{
    for (std::size_t i = 0; i < count; ++i)
        std::free(strings[i]);
    std::free(strings);
}

void argument_list::_insertarg(char* string)
{
    make_room();
    strings[count++] = string;
}

// Keeps room for one more pointer: a string, or the null entry that ends the vector.
void argument_list::make_room()
{
    if (count < capacity)
        return;
    const std::size_t grown = capacity ? 2 * capacity : 16;
    char** const larger = static_cast<char**>(allocate(grown * sizeof(char*)));
    if (count)
        std::memcpy(larger, strings, count * sizeof(char*));
    std::free(strings);
    strings = larger;
    capacity = grown;
}

namespace {

struct expansion {
    argument_list* list;
    std::string_view prefix;
};

void add_match(void* context, const char* name)
{
    const auto& into = *static_cast<expansion*>(context);
    const std::size_t name_size = std::strlen(name);
    char* const joined = static_cast<char*>(allocate(into.prefix.size() + name_size + 1));
    std::memcpy(joined, into.prefix.data(), into.prefix.size());
    std::memcpy(joined + into.prefix.size(), name, name_size + 1);
    into.list->_insertarg(joined);
}

}  // namespace

void argument_list::_expandarg(const char* entry, const char* first_wildcard)
{
    const std::size_t before = count;
    const auto wildcard_at = static_cast<std::size_t>(first_wildcard - entry);
    if (const auto prefix = platform::wildcard_prefix(entry, wildcard_at)) {
        expansion into{this, std::string_view(entry, *prefix)};
        platform::find_files(entry, *prefix, add_match, &into);
    }
    if (count == before)
        _insertarg(copy_of(entry));
}

namespace {

// How many leading bytes text shares with first, at most limit.
std::size_t shared_length(const char* first, const char* text, std::size_t limit)
{
    std::size_t n = 0;
    while (n < limit && first[n] == text[n])
        ++n;
    return n;
}

// Eight bytes from text + offset as one big-endian number, zeros past the end: two
// keys that differ order their strings as a byte-wise comparison would.
std::uint64_t sort_key(const char* text, std::size_t offset)
{
    const char* p = text + offset;
    std::uint64_t key = 0;
    for (int i = 0; i < 8; ++i) {
        key <<= 8;
        if (*p)
            key |= static_cast<unsigned char>(*p++);
    }
    return key;
}

}  // namespace

void argument_list::close_group()
{
    if (count - group_start > 1)
        sort_group();
    group_start = count;
}

// A stable sort, n log n comparisons where sorting each name in as it arrives would
// cost n². The keys, taken after the prefix that the whole group shares, keep most
// comparisons inside one compact array instead of reaching into every string.
void argument_list::sort_group()
{
    struct entry {
        std::uint64_t key;
        char* text;
    };
    char** const group = strings + group_start;
    const std::size_t size = count - group_start;
    std::size_t prefix = std::strlen(group[0]);
    for (std::size_t i = 1; i < size; ++i)
        prefix = shared_length(group[0], group[i], prefix);

    entry* const entries = static_cast<entry*>(allocate(size * sizeof(entry)));
    for (std::size_t i = 0; i < size; ++i)
        entries[i] = {sort_key(group[i], prefix), group[i]};
    std::stable_sort(entries, entries + size, [prefix](const entry& a, const entry& b) {
        return a.key != b.key ? a.key < b.key : std::strcmp(a.text + prefix, b.text + prefix) < 0;
    });
    for (std::size_t i = 0; i < size; ++i)
        group[i] = entries[i].text;
    std::free(entries);
}

arguments argument_list::release()
{
    make_room();
    strings[count] = nullptr;
    const arguments result{static_cast<int>(count), strings};
    strings = nullptr;
    count = capacity = group_start = 0;
    return result;
}

}  // namespace startup
