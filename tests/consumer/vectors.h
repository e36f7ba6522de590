/* The checks that both consumers run through crc24.h, one compiled as C and one as C++:
 * published check values, and pieces joined by crc24_combine. Each failed check prints a
 * line and counts one. */
#ifndef CONSUMER_VECTORS_H
#define CONSUMER_VECTORS_H

#include <crc24.h>
#include <stdio.h>
#include <string.h>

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

/* The check values of the nine digits in the CRC catalogues: CRC-24/OPENPGP and
 * CRC-24/LTE-A (reveng's "Catalogue of parametrised CRC algorithms"). */
static int check_values(void)
{
    const char digits[] = "123456789";
    int failures = check("crc24_rfc4880 of 123456789", crc24_rfc4880(digits, 9), 0x21CF02);
    failures += check("crc24_update from 0 of 123456789 (LTE CRC24A)", crc24_update(0, digits, 9), 0xCDE703);
    /* The crc24 command prints 1077960 for a file holding "abc". */
    failures += check("crc24_file_value of abc", crc24_file_value(crc24_rfc4880("abc", 3)), 1077960);
    return failures;
}

/* The armored message of RFC 4880, section 6.6, and its checksum line "=njUN". */
static int check_armor(void)
{
    const char body[] =
        "yDgBO22WxBHv7O8X7O/jygAEzol56iUKiXmV+XmpCtmpqQUKiQrFqclFqUDBovzS"
        "vBSFjNSiVHsuAA==";
    unsigned char data[sizeof body];
    char line[5];
    const size_t len = base64_decode(body, data);
    base64_of_24_bits(crc24_rfc4880(data, len), line);
    if (strcmp(line, "njUN") == 0)
        return 0;
    printf("FAIL: the armor checksum of RFC 4880's example is =%s, expected =njUN\n", line);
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

/* 123456789 then 2^33 zero bytes, by combine alone: 4096 zeros doubled 21 times. The
 * register is the nine digits' times x^(8 * 2^33) modulo the generator, 0x60B137. */
static int check_combine_past_4_gib(void)
{
    static const unsigned char zeros[4096] = {0};
    uint32_t crc_zeros = crc24_rfc4880(zeros, sizeof zeros);
    uint64_t len = sizeof zeros;
    while (len < (uint64_t)1 << 33) {
        crc_zeros = crc24_combine(crc_zeros, crc_zeros, len);
        len *= 2;
    }
    return check("crc24_combine of 123456789 and 2^33 zeros",
                 crc24_combine(crc24_rfc4880("123456789", 9), crc_zeros, len), 0x60B137);
}

static int run_checks(const char* program)
{
    const int failures = check_values() + check_armor() + check_combine() + check_combine_past_4_gib();
    printf("%s: kernel %s, %d failed\n", program, crc24_kernel(), failures);
    return failures == 0 ? 0 : 1;
}

#endif
