// A text as a JSON string, for the JSON export.
#pragma once

#include "crypto/usecrets.h"

#include <string_view>

// Appends text between quotation marks with the escapes JSON needs: the quotation mark, the backslash and the
// control characters. Everything else, UTF-8 included, stays as it is.
void AppendJsonString(TSecretString& out, std::string_view text);
