// Text put into HTML as text: the preview, the HTML export and the links and code the Markdown renderer writes.
#pragma once

#include <string>
#include <string_view>

// The five characters that mean something in HTML, as entities; safe both between tags and in quoted attributes.
[[nodiscard]] std::string EscapeHtml(std::string_view text);
