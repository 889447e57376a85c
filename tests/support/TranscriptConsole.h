#pragma once

#include <deque>
#include <vector>

#include "console/Console.h"
#include "console/EntrySource.h"
#include "console/ScreenObserver.h"

namespace wavecopy::test {

// A console whose visible page is kept as a plain transcript: the glyphs shown, '\n' for each line
// end. Entries come from a script of lines; the prompts seen are kept.
class TranscriptConsole {
  public:
    explicit TranscriptConsole(std::vector<Text> entries = {});

    Console& console() { return console_; }
    const Text& transcript() const { return observer_.transcript; }
    int entriesTaken() const { return entries_.taken; }

  private:
    struct Observer : ScreenObserver {
        Text transcript;
        void glyphShown(int page, int, int, unsigned char byte) override;
        void lineEnded(int page, bool) override;
        void cursorMoved(int, int, int) override {}
        void screenCleared(int, bool) override {}
        void bell() override {}
        void pagesSelected(int, int) override {}
        void keyLabelsChanged(bool) override {}
    };
    struct Script : EntrySource {
        std::deque<Text> lines;
        int taken = 0;
        Text readEntry(Console& console) override;
    };

    Observer observer_;
    Script entries_;
    Console console_;
};

}  // namespace wavecopy::test
