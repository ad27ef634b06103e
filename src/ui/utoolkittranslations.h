// The toolkit's and the editor component's own texts (standard buttons, file dialogs, the editor's context
// menu) in the language the program shows, from the translations the system installs with them.
#pragma once

#include <string>

// languageCode as the catalogue takes it ("de", "en"); English needs no translation and removes any installed.
void InstallToolkitTranslations(const std::string& languageCode);
