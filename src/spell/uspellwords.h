// Which words of a Markdown note the spelling check looks at: prose only. It follows the editor's own
// colouring (the Markdown scanner), so that what is shown as code is never underlined, and adds what the
// colouring does not mark but is no prose either: web and mail addresses, link targets, attachment references,
// HTML tags and entities. Which lines are prose at all is uspellblocks.h's job.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct TWordSpan {
    std::size_t Start = 0; // in bytes from the start of the line
    std::size_t Length = 0;
    bool operator==(const TWordSpan&) const = default;
};

// The words of one line of prose to check, in order: runs of letters (an apostrophe between two letters
// belongs to the word) outside code, addresses, link targets and markup. Left out as no words to check:
// runs holding a digit ("mp3"), runs with a capital after their first letter ("iPhone", "NASA") and the parts
// of names joined by "_" or "." ("snake_case", "file.txt"). words is cleared first.
void FindProseWords(std::string_view line, std::vector<TWordSpan>& words);
