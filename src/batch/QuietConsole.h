#pragma once

#include "console/Console.h"
#include "console/EntrySource.h"
#include "console/ScreenObserver.h"

namespace wavecopy {

// The console of the batch mode: the tables and the writer print their listings and reports into
// it as they do in the dialogue, and nobody sees them; nobody is there to answer a prompt either.
class QuietConsole {
  public:
    QuietConsole() : console_(screen_, entries_) {}
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

    Console& console() { return console_; }

  private:
    class NoScreen final : public ScreenObserver {
      public:
        void glyphShown(int, int, int, unsigned char) override {}
        void lineEnded(int, bool) override {}
        void cursorMoved(int, int, int) override {}
        void screenCleared(int, bool) override {}
        void bell() override {}
        void pagesSelected(int, int) override {}
        void keyLabelsChanged(bool) override {}
    };
    // Every prompt meets the end of the input.
    class NoEntries final : public EntrySource {
      public:
        Text readEntry(Console& console) override;
    };

    NoScreen screen_;
    NoEntries entries_;
    Console console_;
};

}  // namespace wavecopy
