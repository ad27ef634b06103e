// The error of a document whose password was right but whose tree cannot be read: malformed XML, text that is
// not UTF-8, entries nested beyond the limit.
#pragma once

#include <stdexcept>

// Deliberately no engine error (ELockleafCrypto): the windows ask for the password again on those, and no other
// password mends a damaged tree.
class EDamagedDocument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
