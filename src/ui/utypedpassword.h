// A password typed into a dialog, wiped when it goes out of scope.
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <string>

class TTypedPassword {
public:
    TTypedPassword() = default;
    ~TTypedPassword() { SecureWipe(Text.data(), Text.size()); }
    TTypedPassword(const TTypedPassword&) = delete;
    TTypedPassword& operator=(const TTypedPassword&) = delete;

    std::string Text;
};
