/* The checks that both consumers run through crc24.h, one compiled as C and one as C++:
 * the known values that the unit tests share (tests/support/known_values.h), and pieces
 * joined by crc24_combine. Each failed check prints a line and counts one. */
#ifndef CONSUMER_CHECKS_H
#define CONSUMER_CHECKS_H

#include <crc24.h>
#include <stdio.h>
#include <string.h>

#include "known_values.h"

static int check(const char* what, unsigned long got, unsigned long expected)
{
    if (got == expected)
        return 0;
    printf("FAIL: %s is 0x%06lX, expected 0x%06lX\n", what, got, expected);
    return 1;
}

/* The base64 of a 24-bit value, its bytes most significant first, as an armor's line
 * after "=" holds it. */
static void base64_of_24_bits(unsigned long value, char out[5])
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int i;
    for (i = 0; i < 4; ++i)
        out[i] = digits[(value >> (18 - 6 * i)) & 63];
    out[4] = '\0';
}

static int base64_value(char c)
{
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return (int)(strchr(digits, c) - digits);
}

/* Decodes whole groups of four base64 digits, '=' padding included; returns the byte count. */
static size_t base64_decode(const char* text, unsigned char* out)
{
    size_t n = 0;
    for (; text[0] && text[1] && text[2] && text[3]; text += 4) {
        unsigned long group = 0;
        int i, pads = 0;
        for (i = 0; i < 4; ++i) {
            pads += text[i] == '=';
            group = group << 6 | (unsigned long)(text[i] == '=' ? 0 : base64_value(text[i]));
        }
        for (i = 0; i < 3 - pads; ++i)
            out[n++] = (unsigned char)(group >> (16 - 8 * i));
    }
    return n;
}

#define COUNT_OF(array) (sizeof(array) / sizeof((array)[0]))

/* Each known file's CRC-24 and the command's value of it, and each known register from
 * another start. */
static int check_values(void)
{
    int failures = 0;
    size_t i;
    char what[80];
    for (i = 0; i < COUNT_OF(known_values); ++i) {
        const struct known_value* known = &known_values[i];
        const uint32_t crc = crc24_rfc4880(known->bytes, known->length);
        snprintf(what, sizeof what, "crc24_rfc4880 of %s", known->label);
        failures += check(what, crc, known->crc);
        snprintf(what, sizeof what, "crc24_file_value of %s", known->label);
        failures += check(what, crc24_file_value(crc), known->value);
    }
    for (i = 0; i < COUNT_OF(known_starts); ++i) {
        const struct known_start* known = &known_starts[i];
        snprintf(what, sizeof what, "crc24_update from 0x%06lX (%s)", (unsigned long)known->start,
                 known->label);
        failures += check(what, crc24_update(known->start, known->bytes, known->length), known->crc);
    }
    return failures;
}

/* The armored message of RFC 4880, section 6.6, and its checksum line. */
static int check_armor(void)
{
    unsigned char data[sizeof known_armor_body];
    char line[5];
    const size_t len = base64_decode(known_armor_body, data);
    base64_of_24_bits(crc24_rfc4880(data, len), line);
    if (strcmp(line, known_armor_checksum) == 0)
        return 0;
    printf("FAIL: the armor checksum of RFC 4880's example is =%s, expected =%s\n", line,
           known_armor_checksum);
    return 1;
}

/* A then B, from the values of A and B, for B of each length and A of the same lengths. */
static int check_combine(void)
{
    static const size_t lengths[] = {0, 1, 15, 16, 17, 4096};
    static unsigned char data[2 * 4096];
    const size_t count = sizeof lengths / sizeof lengths[0];
    size_t i, j;
    int failures = 0;
    for (i = 0; i < sizeof data; ++i)
        data[i] = (unsigned char)(i * 7 + i / 251);
    for (i = 0; i < count; ++i)
        for (j = 0; j < count; ++j) {
            const size_t a = lengths[i], b = lengths[j];
            const uint32_t crc_a = crc24_rfc4880(data, a), crc_b = crc24_rfc4880(data + a, b);
            char what[64];
            snprintf(what, sizeof what, "crc24_combine of %u and %u bytes", (unsigned)a, (unsigned)b);
            failures += check(what, crc24_combine(crc_a, crc_b, b), crc24_rfc4880(data, a + b));
        }
    return failures;
}

/* The check digits then 2^33 zero bytes, by combine alone: 4096 zeros doubled 21 times. */
static int check_combine_past_4_gib(void)
{
    static const unsigned char zeros[4096] = {0};
    uint32_t crc_zeros = crc24_rfc4880(zeros, sizeof zeros);
    uint64_t len = sizeof zeros;
    while (len < known_digits_then_zeros.zeros) {
        crc_zeros = crc24_combine(crc_zeros, crc_zeros, len);
        len *= 2;
    }
    return check(
        "crc24_combine of 123456789 and 2^33 zeros",
        crc24_combine(crc24_rfc4880(KNOWN_CHECK_DIGITS, sizeof KNOWN_CHECK_DIGITS - 1), crc_zeros, len),
        known_digits_then_zeros.crc);
}

static int run_checks(const char* program)
{
    const int failures = check_values() + check_armor() + check_combine() + check_combine_past_4_gib();
    printf("%s: kernel %s, %d failed\n", program, crc24_kernel(), failures);
    return failures == 0 ? 0 : 1;
}

#endif
