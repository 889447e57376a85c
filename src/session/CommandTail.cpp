/*
 * Puts a blank before every argument but the first, so no arguments give an empty tail.
 */
#include "session/CommandTail.h"

namespace wavecopy {

Text commandTail(const std::vector<std::string_view>& arguments) {
    Text tail;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (index > 0) {
            tail += ' ';
        }
        tail += arguments[index];
    }
    return tail;
}

}  // namespace wavecopy
