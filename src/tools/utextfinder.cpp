/*
 * Compiles the query and options into one regular expression that every search and replacement
 * reuses, so SetQuery must run first. FindAll lists matches in text order, Next and Previous step
 * through that list with wrap-around, and the replace methods rebuild the text around the listed
 * matches.
 */
#include "tools/utextfinder.h"

#include <algorithm>

bool TTextFinder::SetQuery(const QString& query, const TFindOptions& options) {
    FQuery = query;
    FOptions = options;
    // A plain query is escaped so that its signs match themselves.
    QString pattern = options.RegularExpression ? query : QRegularExpression::escape(query);
    if (options.WholeWord)
        pattern = QStringLiteral("\\b(?:") + pattern + QStringLiteral(")\\b");
    // Unicode properties make \b, case folding and character classes work on letters beyond ASCII.
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.MatchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    FExpression = QRegularExpression(pattern, flags);
    return FExpression.isValid();
}

QList<TTextMatch> TTextFinder::FindAll(const QString& text) const {
    QList<TTextMatch> matches;
    if (!IsValid())
        return matches;
    for (QRegularExpressionMatchIterator it = FExpression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Empty matches are dropped: a pattern such as a* would otherwise report one at every
        // position.
        if (match.capturedLength() > 0)
            matches.append({match.capturedStart(), match.capturedLength()});
    }
    return matches;
}

const TTextMatch* TTextFinder::Next(const QList<TTextMatch>& matches, qsizetype from) const {
    if (matches.isEmpty())
        return nullptr;
    // The binary search needs matches sorted by Start, as FindAll returns them; past the last one
    // it wraps to the first.
    const auto it = std::lower_bound(matches.begin(), matches.end(), from,
                                     [](const TTextMatch& match, qsizetype pos) { return match.Start < pos; });
    return it == matches.end() ? &matches.front() : &*it;
}

const TTextMatch* TTextFinder::Previous(const QList<TTextMatch>& matches, qsizetype before) const {
    if (matches.isEmpty())
        return nullptr;
    const auto it = std::lower_bound(matches.begin(), matches.end(), before,
                                     [](const TTextMatch& match, qsizetype pos) { return match.Start < pos; });
    // The match just before the first one starting at or after before; with none, it wraps to the
    // last match.
    return it == matches.begin() ? &matches.back() : &*(it - 1);
}

QString TTextFinder::ReplacementFor(const QString& text, const TTextMatch& match, const QString& replacement) const {
    if (!FOptions.RegularExpression)
        return replacement;
    // Matching again from the match's start over the whole text keeps any look-behind context and
    // yields the groups, which the match list does not store.
    const QRegularExpressionMatch found = FExpression.match(text, match.Start);
    QString result;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar next = replacement[i + 1];
            if (next.isDigit()) {
                result += found.captured(next.digitValue());
                ++i;
                continue;
            }
            // Only a doubled backslash, \n and \t are escapes; any other backslash, or one at the
            // very end, is copied as typed.
            if (next == QLatin1Char('\\') || next == QLatin1Char('n') || next == QLatin1Char('t')) {
                result += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('t') ? QChar(u'\t') : next;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString TTextFinder::ReplaceAll(const QString& text, const QString& replacement, int& count) const {
    const QList<TTextMatch> matches = FindAll(text);
    count = static_cast<int>(matches.size());
    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    for (const TTextMatch& match : matches) {
        // Copies the untouched text between the previous match's end and this match's start.
        result += QStringView(text).mid(done, match.Start - done);
        result += ReplacementFor(text, match, replacement);
        done = match.Start + match.Length;
    }
    result += QStringView(text).mid(done);
    return result;
}
