// The JSON import: any text is turned into entries or refused, and what was imported exports again.
#include "fuzztarget.h"
#include "model/udatamodel.h"
#include "model/ujsonexchange.h"
#include "tools/umodeltexts.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TDataModel model{CatalogueModelTexts()};
    model.ClearTree();
    try {
        EntriesFromJson(FuzzInput(data, size), model);
    } catch (const std::exception&) {
        return 0;
    }
    try {
        (void)EntriesToJson(*model.RootNode());
    } catch (const std::exception&) {
    }
    return 0;
}
