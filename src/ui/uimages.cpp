#include "ui/uimages.h"

#include <QString>

#include <array>

// The resource lives in a static library: without an explicit reference the linker would drop it.
// Q_INIT_RESOURCE must not stand inside a namespace, so this helper is a static function.
static void InitImageResource() {
    static bool initialised = false;
    if (!initialised) {
        Q_INIT_RESOURCE(lockleaf_icons);
        initialised = true;
    }
}

QIcon ToolImage(int index) {
    if (index < 0 || index >= ImageCount)
        return {};
    InitImageResource();
    static std::array<QIcon, ImageCount> cache;
    QIcon& icon = cache[static_cast<std::size_t>(index)];
    if (icon.isNull()) {
        icon.addFile(QStringLiteral(":/images/16/%1.png").arg(index), QSize(16, 16));
        icon.addFile(QStringLiteral(":/images/32/%1.png").arg(index), QSize(32, 32));
    }
    return icon;
}
