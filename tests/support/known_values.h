// The values of small files, from RFC 4880's definition: what the command reports (the
// bytes, then 0xFF) and the plain CRC-24 of the bytes; "123456789" gives its check value.
#pragma once

#include <string>

#include "crc24/checksum.h"

struct known_value {
    const char* label;
    std::string bytes;
    crc24::crcword value;
    crc24::crcword near_value;
};

inline const known_value known_values[] = {
    {"empty", "", 12381419, 11994318},         {"abc", "abc", 1077960, 12196987},
    {"digits", "123456789", 9968170, 2215682}, {"one 0x00", std::string(1, '\0'), 2582776, 6384083},
    {"one 0xFF", "\xFF", 16372004, 12381419},  {"three 0xFF", "\xFF\xFF\xFF", 4263031, 13113324},
    {"one 0x1A", "\x1A", 10703538, 9401198},   {"a CR LF", "a\r\n", 8920431, 10846116},
    {"a LF", "a\n", 14962347, 1435951},
};
