// GCM counter mode (the GCTR function of NIST SP 800-38D) and its 32-bit counter increment.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <algorithm>

// Adds one to the last four bytes as a big-endian number, wrapping within them (FF FF FF FF
// becomes 00 00 00 00); the first 12 bytes never change.
void GCM_Inc32(std::uint8_t counterBlock[16]) {
    StoreBigEndian32(counterBlock + 12, LoadBigEndian32(counterBlock + 12) + 1);
}

void GCM_CtrXor_Reference(const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16], const std::uint8_t* in,
                          std::uint8_t* out, std::size_t len) {
    std::uint8_t keystream[16];
    // The counter advances once per block, a partial last block included, and stays advanced for
    // the caller: len 20 runs chunks of 16 and 4 and adds 2.
    for (std::size_t offset = 0; offset < len; offset += 16) {
        AES256_EncryptBlock16_Reference(roundKeys, counterBlock, keystream);
        const std::size_t chunk = std::min<std::size_t>(16, len - offset);
        for (std::size_t j = 0; j < chunk; ++j) {
            out[offset + j] = static_cast<std::uint8_t>(in[offset + j] ^ keystream[j]);
        }
        GCM_Inc32(counterBlock);
    }
    SecureWipe(keystream, sizeof(keystream));
}
