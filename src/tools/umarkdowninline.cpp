#include "tools/umarkdowninline.h"

#include "model/uattachment.h"
#include "tools/uhtmlescape.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A piece of a line: plain text to escape, finished HTML, or a run of emphasis characters waiting for its partner.
struct TToken {
    enum class TKind { Text, Html, Delimiter } Kind = TKind::Text;
    std::string Text;   // Text: the characters; Html: the markup; Delimiter: unused
    char Character = 0; // '*', '_' or '~'
    int Count = 0;      // characters of the run not yet used by a pair
    bool CanOpen = false;
    bool CanClose = false;
    std::string Before; // closing tags, written before the run's remaining characters
    std::string After;  // opening tags, written after them
};

TToken Plain(TToken::TKind kind, std::string text) {
    TToken token;
    token.Kind = kind;
    token.Text = std::move(text);
    return token;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\0';
}

bool IsPunctuation(char c) {
    return c != 0 && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c) != nullptr;
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only these lead anywhere when clicked; anything else (javascript:, file:, data:) stays text.
bool IsSafeUrl(std::string_view url) {
    for (const std::string_view scheme : {"http://", "https://", "mailto:"})
        if (url.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b);
            }))
            return true;
    return false;
}

// An e-mail address as an autolink may hold it: a name of the usual characters before the "@", then a host of
// labels made of letters, digits and inner hyphens, separated by dots, with at least one dot.
bool IsEmailAddress(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos)
        return false;
    for (const char c : text.substr(0, at))
        if (!IsAsciiAlnum(c) && std::strchr(".!#$%&'*+/=?^_`{|}~-", c) == nullptr)
            return false;
    const std::string_view host = text.substr(at + 1);
    if (host.find('.') == std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos)
            end = host.size();
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!IsAsciiAlnum(c) && c != '-')
                return false;
        start = end + 1;
    }
    return true;
}

std::string LinkHtml(std::string_view url, const std::string& innerHtml) {
    if (!IsSafeUrl(url))
        return innerHtml;
    return "<a href=\"" + EscapeHtml(url) + "\">" + innerHtml + "</a>";
}

// The reference to an attachment as the lookup wants it shown; label: its text as written, labelHtml rendered.
std::string AttachmentReferenceHtml(const TAttachmentHtml& shown, const std::string& name, bool picture,
                                    std::string_view label, const std::string& labelHtml) {
    using TKind = TAttachmentHtml::TKind;
    switch (shown.Kind) {
    case TKind::Picture: {
        const std::string image = "<img src=\"" + EscapeHtml(shown.Url) + "\" alt=\"" + EscapeHtml(label) + "\" />";
        return shown.Href.empty() ? image : "<a href=\"" + EscapeHtml(shown.Href) + "\">" + image + "</a>";
    }
    case TKind::Link: {
        std::string html = "<a href=\"" + EscapeHtml(shown.Url) + "\"";
        if (shown.Download)
            html += " download=\"" + EscapeHtml(name) + "\"";
        // A picture offered as a file has no text of its own to click: its alt text, or else its name.
        const std::string inner = !labelHtml.empty() ? labelHtml : EscapeHtml(name);
        return html + ">" + inner + "</a>";
    }
    case TKind::Text:
        return EscapeHtml(shown.Text);
    case TKind::Absent:
        break;
    }
    return picture ? "[" + (labelHtml.empty() ? EscapeHtml(name) : labelHtml) + "]" : labelHtml;
}

class TInlineParser {
public:
    TInlineParser(std::string_view text, bool allowLinks, const TAttachmentLookup* attachments = nullptr)
        : Text(text), AllowLinks(allowLinks), Attachments(attachments) {}

    std::string Render() {
        Tokenize();
        PairDelimiters();
        std::string html;
        for (const TToken& token : Tokens) {
            switch (token.Kind) {
            case TToken::TKind::Text:
                html += EscapeHtml(token.Text);
                break;
            case TToken::TKind::Html:
                html += token.Text;
                break;
            case TToken::TKind::Delimiter:
                html += token.Before;
                html.append(static_cast<std::size_t>(token.Count), token.Character);
                html += token.After;
                break;
            }
        }
        return html;
    }

private:
    std::string_view Text;
    bool AllowLinks;
    const TAttachmentLookup* Attachments;
    std::vector<TToken> Tokens;
    std::string Pending;
    // Lengths of backtick runs known to have no closing run further on: a text full of unmatched runs is read
    // once, not once per run.
    std::vector<std::size_t> UnclosedRuns;

    void FlushText() {
        if (!Pending.empty())
            Tokens.push_back(Plain(TToken::TKind::Text, std::move(Pending)));
        Pending.clear();
    }

    void AddHtml(std::string html) {
        FlushText();
        Tokens.push_back(Plain(TToken::TKind::Html, std::move(html)));
    }

    char At(std::size_t pos) const { return pos < Text.size() ? Text[pos] : '\0'; }

    void Tokenize() {
        std::size_t pos = 0;
        while (pos < Text.size()) {
            const char c = Text[pos];
            if (c == '\\' && IsPunctuation(At(pos + 1))) {
                Pending += Text[pos + 1];
                pos += 2;
            } else if ((c == '\\' && At(pos + 1) == '\n') || (c == ' ' && HardBreakAt(pos))) {
                AddHtml("<br />");
                pos = Text.find('\n', pos) + 1;
            } else if (c == '`') {
                pos = CodeSpan(pos);
            } else if (c == '*' || c == '_' || c == '~') {
                pos = DelimiterRun(pos);
            } else if (AllowLinks && (c == '[' || (c == '!' && At(pos + 1) == '['))) {
                pos = Link(pos);
            } else if (AllowLinks && c == '<') {
                pos = AutoLink(pos);
            } else if (AllowLinks && (c == 'h' || c == 'H') && (pos == 0 || !IsAsciiAlnum(Text[pos - 1]))) {
                pos = BareUrl(pos);
            } else {
                Pending += c;
                ++pos;
            }
        }
        FlushText();
    }

    // Two or more blanks before a line break make a hard break.
    bool HardBreakAt(std::size_t pos) const {
        std::size_t end = pos;
        while (At(end) == ' ')
            ++end;
        return end - pos >= 2 && At(end) == '\n';
    }

    std::size_t CodeSpan(std::size_t pos) {
        std::size_t run = 0;
        while (At(pos + run) == '`')
            ++run;
        const std::string fence(run, '`');
        if (std::find(UnclosedRuns.begin(), UnclosedRuns.end(), run) != UnclosedRuns.end()) {
            Pending += fence;
            return pos + run;
        }
        for (std::size_t close = Text.find(fence, pos + run); close != std::string_view::npos;
             close = Text.find(fence, close + run)) {
            std::size_t closeRun = 0;
            while (At(close + closeRun) == '`')
                ++closeRun;
            if (closeRun != run) {
                close += closeRun - run;
                continue;
            }
            std::string code(Text.substr(pos + run, close - pos - run));
            std::replace(code.begin(), code.end(), '\n', ' ');
            if (code.size() >= 2 && code.front() == ' ' && code.back() == ' ' &&
                code.find_first_not_of(' ') != std::string::npos)
                code = code.substr(1, code.size() - 2);
            AddHtml("<code>" + EscapeHtml(code) + "</code>");
            return close + run;
        }
        UnclosedRuns.push_back(run);
        Pending += fence;
        return pos + run;
    }

    std::size_t DelimiterRun(std::size_t pos) {
        const char c = Text[pos];
        std::size_t end = pos;
        while (At(end) == c)
            ++end;
        const char before = pos == 0 ? '\0' : Text[pos - 1];
        const char after = At(end);
        const bool leftFlanking =
            !IsBlank(after) && (!IsPunctuation(after) || IsBlank(before) || IsPunctuation(before));
        const bool rightFlanking =
            !IsBlank(before) && (!IsPunctuation(before) || IsBlank(after) || IsPunctuation(after));
        TToken token = Plain(TToken::TKind::Delimiter, {});
        token.Character = c;
        token.Count = static_cast<int>(end - pos);
        if (c == '_') {
            // Inside a word an underscore is just an underscore: snake_case stays as it is.
            token.CanOpen = leftFlanking && (!rightFlanking || IsPunctuation(before));
            token.CanClose = rightFlanking && (!leftFlanking || IsPunctuation(after));
        } else {
            token.CanOpen = leftFlanking;
            token.CanClose = rightFlanking;
        }
        if (c == '~' && token.Count > 2) {
            Pending.append(end - pos, c);
            return end;
        }
        FlushText();
        Tokens.push_back(std::move(token));
        return end;
    }

    // [text](url) and ![alt](url). Images are never fetched: they show as a link to the picture. Only an image of
    // the entry's own attachments is shown, as the lookup decides.
    std::size_t Link(std::size_t pos) {
        const bool image = Text[pos] == '!';
        const std::size_t open = pos + (image ? 1 : 0);
        // Labels and addresses are short: bounding the look-ahead keeps a text full of brackets linear.
        constexpr std::size_t kMaxLabel = 1000;
        constexpr std::size_t kMaxAddress = 2048;
        std::size_t depth = 0;
        std::size_t close = open;
        for (; close < Text.size() && close - open < kMaxLabel; ++close) {
            if (Text[close] == '\\') {
                ++close;
            } else if (Text[close] == '[') {
                ++depth;
            } else if (Text[close] == ']' && --depth == 0) {
                break;
            }
        }
        if (close >= Text.size() || Text[close] != ']' || At(close + 1) != '(') {
            Pending += Text[pos];
            return pos + 1;
        }
        std::size_t end = close + 2;
        while (end < Text.size() && end - close < kMaxAddress && Text[end] != ')' && Text[end] != '\n')
            ++end;
        if (At(end) != ')') {
            Pending += Text[pos];
            return pos + 1;
        }
        std::string_view target = Text.substr(close + 2, end - close - 2);
        while (!target.empty() && IsBlank(target.front()))
            target.remove_prefix(1);
        if (const std::size_t blank = target.find_first_of(" \t\n"); blank != std::string_view::npos)
            target = target.substr(0, blank); // a title after the address is left out
        if (target.size() >= 2 && target.front() == '<' && target.back() == '>')
            target = target.substr(1, target.size() - 2);
        const std::string_view label = Text.substr(open + 1, close - open - 1);
        std::string inner = TInlineParser(label, false).Render();
        if (const std::string name = AttachmentNameOfLink(target); !name.empty()) {
            const TAttachmentHtml shown =
                Attachments != nullptr && *Attachments ? (*Attachments)(name, image) : TAttachmentHtml();
            AddHtml(AttachmentReferenceHtml(shown, name, image, label, inner));
            return end + 1;
        }
        if (image)
            inner = "[" + (inner.empty() ? std::string("image") : inner) + "]";
        AddHtml(LinkHtml(target, inner));
        return end + 1;
    }

    // <https://...>, <mailto:...> or <name@host>. The look-ahead stops at the next blank or '<', so a text full
    // of unclosed brackets is read once.
    std::size_t AutoLink(std::size_t pos) {
        const std::size_t close = Text.find_first_of(" \t\n<>", pos + 1);
        const std::string_view inside = close == std::string_view::npos || Text[close] != '>'
                                            ? std::string_view()
                                            : Text.substr(pos + 1, close - pos - 1);
        if (!inside.empty() && IsSafeUrl(inside)) {
            AddHtml(LinkHtml(inside, EscapeHtml(inside)));
            return close + 1;
        }
        if (IsEmailAddress(inside)) {
            AddHtml("<a href=\"mailto:" + EscapeHtml(inside) + "\">" + EscapeHtml(inside) + "</a>");
            return close + 1;
        }
        Pending += '<';
        return pos + 1;
    }

    // A bare http:// or https:// address, without trailing punctuation.
    std::size_t BareUrl(std::size_t pos) {
        std::size_t end = pos;
        while (end < Text.size() && !IsBlank(Text[end]) && Text[end] != '<')
            ++end;
        while (end > pos && std::strchr(".,:;!?)'\"*_~", Text[end - 1]) != nullptr)
            --end;
        const std::string_view url = Text.substr(pos, end - pos);
        const std::size_t schemeEnd = url.find("://");
        if (!IsSafeUrl(url) || schemeEnd == std::string_view::npos || url.size() == schemeEnd + 3) {
            Pending += Text[pos];
            return pos + 1;
        }
        AddHtml(LinkHtml(url, EscapeHtml(url)));
        return end;
    }

    // Emphasis: each closing run takes the nearest earlier opening run of the same character; one character makes
    // <em>, two <strong>, and "~~" <s> (the rich text of the preview and the printed page strikes <s> through,
    // not <del>).
    void PairDelimiters() {
        // Below Bottom[c] no run of c can open any more: a closer that found nothing does not search again.
        std::size_t bottom[3] = {0, 0, 0};
        const auto slot = [](char c) { return c == '*' ? 0 : c == '_' ? 1 : 2; };
        for (std::size_t closer = 0; closer < Tokens.size(); ++closer) {
            TToken& close = Tokens[closer];
            while (close.Kind == TToken::TKind::Delimiter && close.CanClose && close.Count > 0) {
                std::size_t opener = closer;
                bool found = false;
                while (opener-- > bottom[slot(close.Character)]) {
                    const TToken& open = Tokens[opener];
                    if (open.Kind == TToken::TKind::Delimiter && open.CanOpen && open.Count > 0 &&
                        open.Character == close.Character && (open.Character != '~' || open.Count == close.Count)) {
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    if (close.Character != '~')
                        bottom[slot(close.Character)] = closer;
                    break;
                }
                TToken& open = Tokens[opener];
                const int used = close.Character == '~' ? close.Count : (open.Count >= 2 && close.Count >= 2 ? 2 : 1);
                const char* tag = close.Character == '~' ? "s" : (used == 2 ? "strong" : "em");
                open.After = std::string("<") + tag + ">" + open.After;
                close.Before += std::string("</") + tag + ">";
                open.Count -= used;
                close.Count -= used;
                // Runs between the pair can no longer pair across it.
                for (std::size_t between = opener + 1; between < closer; ++between)
                    if (Tokens[between].Kind == TToken::TKind::Delimiter)
                        Tokens[between].CanOpen = Tokens[between].CanClose = false;
            }
        }
    }
};

} // namespace

std::string RenderMarkdownInline(std::string_view text, const TAttachmentLookup& attachments) {
    return TInlineParser(text, true, &attachments).Render();
}
