/* crc24.h: the CRC-24 of RFC 4880 (OpenPGP), as the crc24 command computes it.
 *
 * The register is 24 bits, fed most significant bit first through the generator
 * x^24 + x^23 + x^18 + x^17 + x^14 + x^11 + x^10 + x^7 + x^6 + x^5 + x^4 + x^3 + x + 1
 * (0x864CFB), with no reflection and no final XOR. Every value is in 0..16777215.
 *
 * Every function may be called from any number of threads at once. None allocates,
 * does I/O or fails. A null DATA is allowed when LEN is 0.
 */
#ifndef CRC24_H
#define CRC24_H

#include <stddef.h>
#include <stdint.h>

/* A DLL marks what it exports and its users what they import; a static build neither. */
#if defined(_WIN32) && !defined(CRC24_STATIC)
#ifdef CRC24_BUILDING_LIBRARY
#define CRC24_API __declspec(dllexport)
#else
#define CRC24_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define CRC24_API __attribute__((visibility("default")))
#else
#define CRC24_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define CRC24_INIT 0xB704CEu /* RFC 4880's initial register */

/* The register after DATA, from the register CRC (its low 24 bits); no final step.
 * From CRC24_INIT this is the OpenPGP value; from 0 it is the CRC24A of LTE
 * (3GPP TS 36.212), which uses the same generator. Data may be fed in any pieces:
 * crc24_update(crc24_update(c, a, n), b, m) is the register over a then b. */
CRC24_API uint32_t crc24_update(uint32_t crc, const void* data, size_t len);

/* crc24_update(CRC24_INIT, data, len): the checksum of OpenPGP's ASCII armor. */
CRC24_API uint32_t crc24_rfc4880(const void* data, size_t len);

/* The value the crc24 command prints for a file whose register is CRC: the register
 * after one more 0xFF byte. */
CRC24_API uint32_t crc24_file_value(uint32_t crc);

/* From crc_a = crc24_rfc4880(A) and crc_b = crc24_rfc4880(B), where B is len_b bytes
 * long, the crc24_rfc4880 of A followed by B, in time logarithmic in len_b. */
CRC24_API uint32_t crc24_combine(uint32_t crc_a, uint32_t crc_b, uint64_t len_b);

/* The name of the kernel in use, as crc24 --help lists them. It is chosen once, at the
 * first call of crc24_update, crc24_rfc4880 or crc24_kernel: the one that the
 * CRC24_KERNEL environment variable names when this build has it and this CPU runs it,
 * and otherwise the best that runs here. */
CRC24_API const char* crc24_kernel(void);

#ifdef __cplusplus
}
#endif

#endif /* CRC24_H */
