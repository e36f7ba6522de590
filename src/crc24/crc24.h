// CRC-24 file checksum: the public interface of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::uint32_t crcword;  // a CRC register; finished values use the low 24 bits
typedef std::uint8_t byte;      // one data byte fed to the register

class worker_pool;

// Told how far a read has got, after each block.
class read_progress {
public:
    // total is the file's size, or 0 where it is not known.
    virtual void advanced(std::uint64_t done, std::uint64_t total) = 0;

protected:
    ~read_progress() = default;
};

// How a file may be read besides one block after another on the calling thread.
struct read_options {
    // Threads that share the chunks of a large regular file with the calling thread.
    worker_pool* helpers = nullptr;
    // Take only what is in memory, and leave the file unread at the first read that
    // would wait for a disk: a spinning disk is to be read by one reader, in order.
    bool memory_only = false;
};

// The checksum of one whole file, computed by the constructor: the CRC-24 of
// the file's bytes followed by one 0xFF byte. When the file cannot be read
// whole, valid() is 0 and errno holds the command's error code: 23 (no such
// file), 24 (access refused) or 60 (any other failure). errno is the calling
// thread's own, so objects may be made on several threads at once.
//
// Progress is told on the calling thread, also while helpers read chunks.
class crc24 {
public:
    explicit crc24(const char* file_name, read_progress* progress = nullptr,
                   const read_options& options = {});
    ~crc24();
    crc24(const crc24&) = delete;
    crc24& operator=(const crc24&) = delete;

    int valid() const { return pvalid; }
    // Not valid because reading only from memory was asked for and not possible.
    bool waited_for_disk() const { return pwaited; }
    crcword value() const;

    // The byte-at-a-time reference steps; every faster kernel must agree with crchware.
    // The table already holds the generator's entries when the program starts, so
    // nothing rebuilds it while files are read; mk_crctbl fills it for poly.
    static void mk_crctbl(crcword poly);
    static crcword crchware(byte ch, crcword poly, crcword accum);
    static crcword crcupdate(byte data, crcword accum);

private:
    crcword accum;
    std::int32_t pvalid;
    bool pwaited = false;
};

// Runs len bytes through the register and returns the new register value.
// Pure: no I/O and no shared state, so any block split gives the same result.
crcword crc24_block(crcword accum, const byte* data, std::size_t len);

// The register after zero_bytes zero bytes, without running them: accum times
// x^(8 * zero_bytes) modulo the generator. Since the register is linear, pieces
// computed apart join exactly: the register over A then B, from start s, is
// crc24_shift(crc24_block(s, A), |B|) ^ crc24_block(0, B).
crcword crc24_shift(crcword accum, std::uint64_t zero_bytes);
