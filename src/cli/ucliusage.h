// Wrong use of the command line: the program answers with exit code 2 and a short usage text.
#pragma once

#include <stdexcept>

class ECliUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
