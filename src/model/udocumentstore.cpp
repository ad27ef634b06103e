#include "model/udocumentstore.h"

#include "model/ubackups.h"
#include "model/udocumentio.h"
#include "settings/ufileio.h"

#include <filesystem>
#include <system_error>

TDiskVersion ReadDocument(const std::string& fileName, TDataModel& model) {
    std::string armour = ReadWholeFile(fileName);
    const TDiskVersion version = DiskVersionOf(fileName, armour);
    LoadDocumentArmour(std::move(armour), model);
    return version;
}

TDiskVersion WriteDocument(const std::string& fileName, const TDataModel& model, int backupCount) {
    const std::string armour = BuildDocumentArmour(model);
    std::error_code error;
    if (backupCount > 0 && std::filesystem::is_regular_file(std::filesystem::path(fileName), error))
        KeepBackup(fileName, ReadWholeFile(fileName), backupCount);
    WriteFileAtomic(fileName, armour, TFileMode::OwnerOnly);
    return DiskVersionOf(fileName, armour);
}
