// OpenSSL as the outside reference the engine is compared with (tests only).
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <optional>
#include <string>

struct TOracleSealed {
    TBytes Ciphertext;
    TAESBlock Tag{};
};

TOracleSealed OracleGcmEncrypt(const TAES256Key& key, const TBytes& iv, const TBytes& plaintext);
// nullopt when the tag does not verify.
std::optional<TBytes> OracleGcmDecrypt(const TAES256Key& key, const TBytes& iv, const TBytes& ciphertext,
                                       const TAESBlock& tag);
TBytes OraclePbkdf2(const TBytes& password, const TBytes& salt, unsigned iterations, std::size_t dkLen);
TSHA256Digest OracleSha256(const TBytes& message);
TSHA256Digest OracleHmacSha256(const TBytes& key, const TBytes& message);
std::string OracleBase64Encode(const TBytes& bytes);
// Strict decoding of a padded Base64 string without line breaks.
TBytes OracleBase64Decode(const std::string& text);
