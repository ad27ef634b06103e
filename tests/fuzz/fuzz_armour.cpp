// The armour reader: any text, with or without a valid header and Base64, must be refused by an exception
// or opened, never crash. A valid armour costs one key derivation, so most time goes to the parsing.
#include "crypto/ulockleafcrypto.h"
#include "fuzztarget.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const TSecretString plaintext = ArmorDecrypt(FuzzInput(data, size), "pw");
        (void)plaintext;
    } catch (const std::exception&) {
    }
    return 0;
}
