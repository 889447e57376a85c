#pragma once

namespace wavecopy::host {

// Whether the character set of the user's locale (LC_CTYPE from the environment) is UTF-8. The
// program's own locale is left as it is.
bool localeCharsetIsUtf8();

}  // namespace wavecopy::host
