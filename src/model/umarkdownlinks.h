// Where a Markdown text names link targets: inline links and pictures, "[text](TARGET "title")" and
// "![alt](<TARGET>)", and link reference definitions, "[label]: TARGET". What fenced code blocks and code spans
// hold is text, not links.
#pragma once

#include "crypto/usecrets.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A target's replacement (without the angle brackets around it, which stay), or nothing to keep it as it is.
using TLinkTargetRewrite = std::function<std::optional<std::string>(std::string_view target)>;

// text with every link target that rewrite replaces replaced; everything else byte for byte as it was. The text is
// a note, so the copy lives in a buffer that is wiped.
[[nodiscard]] TSecretString RewriteLinkTargets(std::string_view text, const TLinkTargetRewrite& rewrite);
