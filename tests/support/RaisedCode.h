#pragma once

#include "console/RuntimeError.h"

namespace wavecopy::testing {

// The failure a call raises; a default RuntimeError (code 0, no host error) when it raises none.
template <typename Call>
RuntimeError raisedError(Call&& call) {
    try {
        call();
    } catch (const RuntimeError& error) {
        return error;
    }
    return RuntimeError{};
}

// The error code a call raises, 0 when it raises none.
template <typename Call>
int raisedCode(Call&& call) {
    return raisedError(call).errorCode;
}

}  // namespace wavecopy::testing
