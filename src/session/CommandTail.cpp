#include "session/CommandTail.h"

namespace wavecopy {

Text commandTail(int argc, const char* const* argv) {
    Text tail;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) {
            tail += ' ';
        }
        tail += argv[index];
    }
    return tail;
}

}  // namespace wavecopy
