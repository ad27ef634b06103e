// The inline part of Markdown: emphasis, strong, strikethrough, code spans, links, autolinks and line breaks.
#pragma once

#include <string>
#include <string_view>

// The HTML of one block's text (its lines joined by "\n"), with every character of the text escaped.
[[nodiscard]] std::string RenderMarkdownInline(std::string_view text);
