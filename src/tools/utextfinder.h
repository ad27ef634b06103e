// Finding and replacing inside one text, as the editor's find bar does it: plain text or a regular expression,
// with or without case, whole words only if asked. Knows no widget; positions count UTF-16 units of the QString.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

struct TFindOptions {
    bool MatchCase = false;
    bool WholeWord = false;
    bool RegularExpression = false;
};

struct TTextMatch {
    qsizetype Start = 0;
    qsizetype Length = 0;
    friend bool operator==(const TTextMatch&, const TTextMatch&) = default;
};

class TTextFinder {
public:
    // False when the query is a regular expression that does not compile; nothing is found then.
    bool SetQuery(const QString& query, const TFindOptions& options);
    [[nodiscard]] bool IsValid() const { return FExpression.isValid() && !FQuery.isEmpty(); }
    [[nodiscard]] QString ErrorText() const { return FExpression.errorString(); }

    // Every match in order, without empty ones (a pattern that can match nothing would match everywhere).
    [[nodiscard]] QList<TTextMatch> FindAll(const QString& text) const;
    // The first match at or after from, else the first in the text; the last match before from, else the last.
    [[nodiscard]] const TTextMatch* Next(const QList<TTextMatch>& matches, qsizetype from) const;
    [[nodiscard]] const TTextMatch* Previous(const QList<TTextMatch>& matches, qsizetype before) const;
    // What match is replaced with: the replacement as typed, or with \0 … \9 standing for the captured groups
    // when the query is a regular expression.
    [[nodiscard]] QString ReplacementFor(const QString& text, const TTextMatch& match,
                                         const QString& replacement) const;
    // The whole text with every match replaced; count receives the number of replacements.
    [[nodiscard]] QString ReplaceAll(const QString& text, const QString& replacement, int& count) const;

private:
    QString FQuery;
    TFindOptions FOptions;
    QRegularExpression FExpression;
};
