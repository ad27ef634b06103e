// Zeroing through a volatile pointer: the stores count as observable, so the optimiser keeps them even when the
// memory is never read again.
#include "crypto/ulockleafcrypto.h"

void SecureWipe(void* data, std::size_t size) {
    volatile auto* bytes = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}
