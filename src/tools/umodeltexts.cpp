/*
 * Fills the model texts from the catalogue's current translations.
 */
#include "tools/umodeltexts.h"

#include "settings/umessages.h"

TModelTexts CatalogueModelTexts() {
    return {Translate("tree.rootnode"), Translate("tree.defaultnode"), Translate("tree.defaultcontent")};
}
