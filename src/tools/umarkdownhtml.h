// Markdown in the GitHub flavour rendered as HTML, for the preview and the HTML export: headings, paragraphs,
// emphasis, lists and task lists, tables, strikethrough, fenced and indented code, block quotes, links, rules.
// Raw HTML in the text is shown as text, never passed through; links lead only to web and mail addresses; images
// are never loaded, they show as links. Pictures and files of the note's own entry ("attachment:NAME") become
// what the caller's lookup says.
#pragma once

#include "tools/uattachmentlookup.h"

#include <string>
#include <string_view>

// headingShift: levels added to every heading, up to h6 (a note's "#" below its entry's own title on a page).
[[nodiscard]] std::string MarkdownToHtml(std::string_view markdown, int headingShift = 0,
                                         const TAttachmentLookup& attachments = {});
