/* The published CRC-24 values, and those worked out from RFC 4880's definition, in one list
 * for the unit tests and for the consumer project, which builds against the installed
 * library in C as well as in C++: so plain C data, and nothing of the engine's headers.
 * Each value says where it comes from; the unit tests hold the numbers to the bit-serial
 * reference of reference.h, so that a value written down wrong fails there too. */
#ifndef CRC24_TESTS_KNOWN_VALUES_H
#define CRC24_TESTS_KNOWN_VALUES_H

#include <stddef.h>
#include <stdint.h>

/* A byte string and its length, NULs included. */
#define KNOWN_BYTES(literal) literal, sizeof(literal) - 1

/* The digits whose CRC the CRC catalogues give as each algorithm's check value. */
#define KNOWN_CHECK_DIGITS "123456789"

/* Small files, each from RFC 4880's initial register 0xB704CE: crc is RFC 4880's CRC-24 of
 * the bytes, value what the command prints for a file of them (the register after one more
 * 0xFF byte). Only the digits' crc is published, as CRC-24/OPENPGP's check value 0x21CF02 in
 * reveng's "Catalogue of parametrised CRC algorithms"; the rest follow from RFC 4880's
 * definition, in section 6.1. */
struct known_value {
    const char* label;
    const char* bytes;
    size_t length;
    uint32_t crc;
    uint32_t value;
};

static const struct known_value known_values[] = {
    {"empty", KNOWN_BYTES(""), 0xB704CE, 12381419},
    {"abc", KNOWN_BYTES("abc"), 0xBA1C7B, 1077960},
    {"digits", KNOWN_BYTES(KNOWN_CHECK_DIGITS), 0x21CF02, 9968170},
    {"one 0x00", KNOWN_BYTES("\0"), 0x6169D3, 2582776},
    {"one 0xFF", KNOWN_BYTES("\xFF"), 0xBCECEB, 16372004},
    {"three 0xFF", KNOWN_BYTES("\xFF\xFF\xFF"), 0xC817EC, 4263031},
    {"one 0x1A", KNOWN_BYTES("\x1A"), 0x8F736E, 10703538},
    {"a CR LF", KNOWN_BYTES("a\r\n"), 0xA57FA4, 8920431},
    {"a LF", KNOWN_BYTES("a\n"), 0x15E92F, 14962347},
};

/* The same generator from another initial register, as other standards run it: the register
 * after the bytes from start. */
struct known_start {
    const char* label;
    const char* bytes;
    size_t length;
    uint32_t start;
    uint32_t crc;
};

static const struct known_start known_starts[] = {
    /* CRC-24/LTE-A's check value in reveng's catalogue: 3GPP's CRC24A, from 0. */
    {"LTE CRC24A", KNOWN_BYTES(KNOWN_CHECK_DIGITS), 0x000000, 0xCDE703},
};

/* The armored message of RFC 4880, section 6.6: its body in base64, and the checksum line
 * after it without its "=", the base64 of the body's CRC-24 most significant byte first. */
static const char known_armor_body[] =
    "yDgBO22WxBHv7O8X7O/jygAEzol56iUKiXmV+XmpCtmpqQUKiQrFqclFqUDBovzS"
    "vBSFjNSiVHsuAA==";
static const char known_armor_checksum[] = "njUN";

/* The check digits then 2^33 zero bytes, a length past any 32-bit size, from 0xB704CE: the
 * digits' register times x^(8 * 2^33) modulo the generator, worked out from RFC 4880's
 * definition. */
struct known_zeros {
    uint64_t zeros;
    uint32_t crc;
};

static const struct known_zeros known_digits_then_zeros = {UINT64_C(1) << 33, 0x60B137};

#endif
