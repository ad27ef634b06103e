// How a plain text file writes what its text holds: a leading byte-order mark and CR LF line breaks. The editor
// works on the bare text; saving puts the form back, so a file opened and saved unchanged keeps its bytes.
#pragma once

#include <string>

struct TTextFileForm {
    bool ByteOrderMark = false;
    bool CrLf = false; // every line break of the file was CR LF
};

// Takes the form out of bytes (valid UTF-8), leaving the bare text with LF line breaks.
[[nodiscard]] TTextFileForm TakeTextFileForm(std::string& bytes);
// The bytes of text (LF line breaks) written in form.
[[nodiscard]] std::string ApplyTextFileForm(const std::string& text, const TTextFileForm& form);
