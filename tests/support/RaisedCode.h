#pragma once

#include "console/RuntimeError.h"

namespace wavecopy::testing {

// The error code a call raises, 0 when it raises none.
template <typename Call>
int raisedCode(Call&& call) {
    try {
        call();
    } catch (const RuntimeError& error) {
        return error.errorCode;
    }
    return 0;
}

}  // namespace wavecopy::testing
