#pragma once

#include <string_view>

#include "console/ByteSink.h"
#include "console/Console.h"
#include "console/EntrySource.h"
#include "console/RuntimeError.h"
#include "console/StreamScreen.h"
#include "support/RaisedCode.h"

namespace wavecopy::testing {

// Collects what a back end writes.
class TextSink final : public ByteSink {
  public:
    void write(std::string_view bytes) override { written += bytes; }
    void flush() override { ++flushes; }

    Text written;
    int flushes = 0;
};

// For consoles whose tests never prompt.
class NoEntries final : public EntrySource {
  public:
    Text readEntry(Console&) override { raise(ErrorCode::inputPastEndOfFile); }
};

// A console on a stream back end whose bytes the test reads.
struct StreamConsole {
    explicit StreamConsole(int rows = 25, int highestPage = 1)
        : console(screen, entries, rows, highestPage) {}

    TextSink sink;
    StreamScreen screen{sink};
    NoEntries entries;
    Console console;
};

// Row text cut to the columns in use, so a table can state rows briefly.
inline Text shownRow(const Console& console, int row, int page = 0) {
    Text text = console.rowText(page, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace wavecopy::testing
