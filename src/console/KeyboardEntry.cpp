/*
 * Runs one line entry, feeding keys to a fresh LineEditor until it reports a finished line or a
 * break, or key input ends.
 */
#include "console/KeyboardEntry.h"

#include "console/LineEditor.h"
#include "console/RuntimeError.h"

namespace wavecopy {

Text KeyboardEntry::readEntry(Console& console) {
    LineEditor editor(console);
    editor.start();
    for (;;) {
        console.flush();
        const std::optional<KeyEvent> key = keys_.nextKey();
        if (!key) {
            raise(ErrorCode::inputPastEndOfFile);
        }
        switch (editor.feed(*key)) {
            case EditStatus::more:
                break;
            case EditStatus::done:
                return editor.line();
            case EditStatus::brokenOff:
                // Comes before the throw, because the editor is gone once the exception leaves.
                editor.moveCursorToEnd();
                throw BreakRequest{};
        }
    }
}

}  // namespace wavecopy
