#pragma once

#include <functional>
#include <string_view>

#include "files/HostErrors.h"

namespace wavecopy::host {

// Reads an open directory once from its start, in large batches of records (getdents64), and hands
// every entry but "." and ".." to `visit` with its name and its d_type (DT_UNKNOWN where the file
// system does not tell). Nothing is stat'ed here: the caller decides which entries are worth it.
// A failing read raises the operation's code.
void scanDirectory(int directory, HostOperation operation,
                   const std::function<void(std::string_view name, unsigned char type)>& visit);

}  // namespace wavecopy::host
