/*
 * Looks keys up in the message catalogue and turns the result into a QString, read as UTF-8.
 */
#include "ui/utr.h"

#include "settings/umessages.h"

QString Tr(const std::string& key) {
    return QString::fromStdString(Translate(key));
}

QString Tr(const std::string& key, const std::vector<std::string>& args) {
    return QString::fromStdString(TranslateFmt(key, args));
}
