// The inline part of Markdown: emphasis, strong, strikethrough, code spans, links, autolinks and line breaks.
#pragma once

#include "tools/uattachmentlookup.h"

#include <string>
#include <string_view>

// The HTML of one block's text (its lines joined by "\n"), with every character of the text escaped. Links to
// "attachment:NAME" become what attachments says; without it, their text alone.
[[nodiscard]] std::string RenderMarkdownInline(std::string_view text, const TAttachmentLookup& attachments = {});
