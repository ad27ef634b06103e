// What a note's reference to a file of its own entry ("attachment:NAME") becomes in HTML. The Markdown renderer
// knows no entries: whoever renders a note (the preview, an exported page, a printed one) decides.
#pragma once

#include <functional>
#include <string>

struct TAttachmentHtml {
    enum class TKind {
        Absent,  // the reference's own text, linking nowhere (no such attachment, or no one to ask)
        Picture, // <img src="Url" alt="...">, inside <a href="Href"> when Href is not empty
        Link,    // <a href="Url">, with download="NAME" when Download is set
        Text,    // Text instead of the reference (a page on paper offers no file to save)
    };
    TKind Kind = TKind::Absent;
    std::string Url;
    std::string Href;
    bool Download = false;
    std::string Text;
};

// name: the attachment the link names; picture: the reference was written as an image, "![alt](attachment:NAME)".
using TAttachmentLookup = std::function<TAttachmentHtml(const std::string& name, bool picture)>;
