/*
 * Repeats a question until its answer converts. Each round shows the prompt, reads one line from
 * the entry source and passes it to a converter, whose verdict steers the loop: accepted returns
 * the value, anything else prints the refusal rows and asks again with the same prompt and
 * options.
 */
#include "console/Console.h"
#include "console/EntryConversion.h"
#include "console/EntrySource.h"
#include "console/ErrorMessages.h"

namespace wavecopy {

namespace {

// Shows the prompt and reads one entry line; the prompt gets no fit test.
Text readPromptedLine(Console& console, EntrySource& entries, const Text& prompt,
                      PromptOptions options) {
    console.writeDirect(prompt);
    if (!options.noQuestionMark) {
        console.writeDirect("? ");
    }
    Text line = entries.readEntry(console);
    // With stayOnLine the cursor stays where the entry left it, so the next output continues on
    // that row.
    if (!options.stayOnLine) {
        console.lineEnd();
    }
    return line;
}

// The rows that answer a refused entry, before the prompt is shown again.
void answerRefusal(Console& console, std::int16_t errorCode) {
    if (errorCode != 0) {
        console.lineEnd();
        console.writeDirect(errorMessage(errorCode));
    }
    console.lineEnd();
    console.writeDirect("Redo from start");
    console.lineEnd();
}

}  // namespace

Text Console::promptText(const Text& prompt, PromptOptions options) {
    for (;;) {
        const TextEntry entry =
            convertTextEntry(readPromptedLine(*this, entrySource(), prompt, options));
        if (entry.verdict == EntryVerdict::accepted) {
            return entry.value;
        }
        answerRefusal(*this, 0);
    }
}

std::int16_t Console::promptInteger(const Text& prompt, PromptOptions options) {
    for (;;) {
        const IntegerEntry entry =
            convertIntegerEntry(readPromptedLine(*this, entrySource(), prompt, options));
        if (entry.verdict == EntryVerdict::accepted) {
            return entry.value;
        }
        // Code 0 leaves out the message row, so a plain rejection answers with "Redo from start"
        // alone.
        answerRefusal(*this, entry.verdict == EntryVerdict::failed ? entry.errorCode : 0);
    }
}

}  // namespace wavecopy
