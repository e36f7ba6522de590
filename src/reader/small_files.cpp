#include "reader/small_files.h"

#include <vector>

namespace reader {

bool clean_ring_read(const platform::small_read_report& report, const platform::file_version& before)
{
    return report.opened >= 0 && report.read >= 0 && static_cast<std::uint64_t>(report.read) == before.size &&
           report.version == before;
}

void read_small_files(platform::small_reads& ring, std::span<const small_file> files,
                      crc24::kernel_function kernel, std::span<std::optional<crc24::crcword>> values)
{
    std::vector<const char*> names;
    names.reserve(files.size());
    for (const small_file& f : files)
        names.push_back(f.name);
    std::vector<platform::small_read_report> reports(files.size());
    ring.read(names, reports);
    for (std::size_t i = 0; i < files.size(); ++i) {
        values[i].reset();
        // One changed just now is left to the reads on threads, which read it again.
        if (!clean_ring_read(reports[i], files[i].version) || platform::changed_lately(files[i].version))
            continue;
        const auto* bytes = reinterpret_cast<const crc24::byte*>(ring.buffer(i));
        values[i] = crc24::crcupdate(0xFF, kernel(crc24::crc24_init, bytes, files[i].version.size));
    }
}

}  // namespace reader
