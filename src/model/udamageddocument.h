// The error of a document whose password was right but whose tree cannot be read: malformed XML, text that is
// not UTF-8, entries nested beyond the limit.
#pragma once

#include "crypto/ulockleafcrypto.h"

class EDamagedDocument : public EDamagedData {
public:
    using EDamagedData::EDamagedData;
};
