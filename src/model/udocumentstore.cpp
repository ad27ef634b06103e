#include "model/udocumentstore.h"

#include "core/ufileio.h"
#include "model/ubackups.h"
#include "model/udatamodel.h"
#include "model/udocumentio.h"

#include <filesystem>
#include <system_error>

TDiskVersion ReadDocument(const std::string& fileName, TDataModel& model) {
    TDiskVersion version;
    model.LoadFromFile(fileName, &version);
    return version;
}

TDiskVersion WriteDocument(const std::string& fileName, const TDataModel& model, int backupCount) {
    const std::string armour = BuildDocumentArmour(*model.RootNode, model.Password);
    TPendingBackup backup(fileName, backupCount);
    WriteFileAtomic(fileName, armour, TFileMode::OwnerOnly);
    (void)backup.Commit();
    return DiskVersionOf(fileName, armour);
}
