// Puts a secret on the clipboard so it does not linger: clipboard managers are told not to record it, and it
// is taken off again after a while if the clipboard still holds it.
#pragma once

#include <QString>

void CopySecretToClipboard(const QString& secret);
// How long the secret stays (30 s in the program); tests shorten it.
void SetSecretClipboardLifetime(int milliseconds);
