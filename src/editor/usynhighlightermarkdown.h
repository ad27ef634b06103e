#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Line lexer for Markdown. It knows nothing about the editor widget: the widget's lexer adapter feeds it one
// line at a time and maps its token kinds onto styles. No state survives from one line to the next, so every
// line is coloured the same way whatever surrounds it.

enum class TMarkdownTokenKind : std::uint8_t {
    tkHeader,
    tkBold,
    tkItalic,
    tkCode,
    tkCodeFence,
    tkBlockquote,
    tkListMarker,
    tkText,
    tkSpace,
    tkNull
};

struct TSynColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;

    bool operator==(const TSynColor&) const = default;
};

// An unset colour means the editor's own colour applies.
struct TSynHighlighterAttributes {
    std::string Name; // caption and storage name alike
    std::optional<TSynColor> Foreground;
    std::optional<TSynColor> Background;
    bool Bold = false;
    bool Italic = false;
};

class TSynMarkdownSyn {
public:
    static constexpr int AttributeCount = 9;

    TSynMarkdownSyn();

    // Registration order; a token kind's ordinal is also the index of its attribute (tkNull uses Text).
    const std::array<TSynHighlighterAttributes, AttributeCount>& Attributes() const { return FAttributes; }

    TSynHighlighterAttributes& HeaderAttri() { return FAttributes[0]; }
    TSynHighlighterAttributes& BoldAttri() { return FAttributes[1]; }
    TSynHighlighterAttributes& ItalicAttri() { return FAttributes[2]; }
    TSynHighlighterAttributes& CodeAttri() { return FAttributes[3]; }
    TSynHighlighterAttributes& CodeFenceAttri() { return FAttributes[4]; }
    TSynHighlighterAttributes& BlockquoteAttri() { return FAttributes[5]; }
    TSynHighlighterAttributes& ListMarkerAttri() { return FAttributes[6]; }
    TSynHighlighterAttributes& TextAttri() { return FAttributes[7]; }
    TSynHighlighterAttributes& SpaceAttri() { return FAttributes[8]; }

    // Generic attribute by category: 0 comment, 2 keyword, 3 string, 4 whitespace; nullptr for any other index.
    const TSynHighlighterAttributes* GetDefaultAttribute(int index) const;

    static const std::bitset<256>& GetIdentChars();
    static std::string_view GetSampleSource();
    static std::string_view GetLanguageName();
    static std::string_view GetDefaultFilter();

    // The line is read up to its end or up to a NUL byte, whichever comes first. The text must outlive the scan.
    void SetLine(std::string_view line, int lineNumber);
    void Next();

    bool GetEol() const { return FTokenKind == TMarkdownTokenKind::tkNull; }
    std::string GetToken() const { return std::string(GetTokenEx()); }
    std::string_view GetTokenEx() const { return FLine.substr(FTokenStart, FPos - FTokenStart); }
    const TSynHighlighterAttributes& GetTokenAttribute() const;
    int GetTokenKind() const { return static_cast<int>(FTokenKind); }
    int GetTokenPos() const { return FTokenStart; }
    int GetLineNumber() const { return FLineNumber; }

private:
    char At(std::int32_t pos) const {
        return static_cast<std::size_t>(pos) < FLine.size() ? FLine[static_cast<std::size_t>(pos)] : '\0';
    }
    bool ScanLineStart();
    bool ScanListMarker();
    void ScanToLineEnd(TMarkdownTokenKind kind);
    void ScanSpace();
    void ScanEmphasis(char marker);
    void ScanInlineCode();
    void ScanText();

    std::array<TSynHighlighterAttributes, AttributeCount> FAttributes;
    std::string_view FLine;
    int FLineNumber = 0;
    std::int32_t FPos = 0;
    std::int32_t FTokenStart = 0;
    TMarkdownTokenKind FTokenKind = TMarkdownTokenKind::tkNull;
};
