/*
 * Fills the catalogue's conflict suffix with a given time, or with the present local time to the
 * minute.
 */
#include "tools/umergetexts.h"

#include "settings/umessages.h"

#include <QDateTime>

std::string ConflictSuffix(const std::string& dateTime) {
    return TranslateFmt("merge.conflict.suffix", {dateTime});
}

std::string ConflictSuffixNow() {
    // Local time, not UTC, with zero-padded fields and no seconds.
    return ConflictSuffix(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
}
