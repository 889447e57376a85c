#include "terminal/TerminalCharset.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace wavecopy::host {

bool localeCharsetIsUtf8() {
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return false;
    }
    const char* codeset = ::nl_langinfo_l(CODESET, user);
    const bool utf8 = codeset != nullptr &&
                      (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
    ::freelocale(user);
    return utf8;
}

}  // namespace wavecopy::host
