/*
 * Builds each entry from the bytes of a descriptor, read in blocks. `readEntry` takes one byte at
 * a time from the buffer and calls `fill` when it runs dry; bytes behind the line's end stay
 * buffered for the next call. `TypedLine` collects the text and remembers how much of it has been
 * echoed. A break leaves as a thrown `BreakRequest`, after whatever the entry holds has been
 * echoed.
 */
#include "console/RedirectedEntry.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/Console.h"
#include "console/LineEditor.h"
#include "console/RuntimeError.h"

namespace wavecopy {

namespace {

constexpr char breakByte = 3;

// The line as typing would have built it: characters past the limit refused with the bell. What
// has arrived is shown before each wait for more, as the keys would have been.
class TypedLine {
  public:
    void type(char byte) {
        if (text_.size() < entryLimit) {
            text_.push_back(byte);
        } else {
            ++refused_;
        }
    }

    // Shows only what came since the last call. The bells can follow the glyphs without upsetting
    // the order: the text never shrinks, so after the first refusal no further character is
    // accepted.
    void echo(Console& console) {
        console.echoGlyphs(text_.substr(echoed_));
        echoed_ = text_.size();
        for (; bellsRung_ < refused_; ++bellsRung_) {
            console.bell();
        }
    }

    const Text& text() const { return text_; }

  private:
    Text text_;
    std::size_t echoed_ = 0;
    std::size_t refused_ = 0;
    std::size_t bellsRung_ = 0;
};

}  // namespace

Text RedirectedEntry::readEntry(Console& console) {
    TypedLine line;
    bool begun = false;
    bool carriageReturnHeld = false;  // kept back until we know whether "\n" follows
    if (interruptRequested()) {
        throw BreakRequest{};
    }
    for (;;) {
        if (next_ == end_) {
            line.echo(console);
            const Fill filled = fill(console);
            if (filled == Fill::interrupted) {
                // No "\n" can follow in this entry any more, so the held "\r" counts as a typed
                // character.
                if (carriageReturnHeld) {
                    line.type('\r');
                }
                line.echo(console);
                throw BreakRequest{};
            }
            if (filled == Fill::ended) {
                // Only an end before the first byte is an error. An unfinished last line is
                // returned, and the call after it raises.
                if (!begun) {
                    raise(ErrorCode::inputPastEndOfFile);
                }
                break;
            }
        }
        const char byte = buffer_[next_++];
        begun = true;
        if (byte == '\n') {
            carriageReturnHeld = false;
            break;
        }
        // The byte behind the "\r" was not "\n", so the "\r" belongs to the text: "a\r\r\n" gives
        // "a\r".
        if (carriageReturnHeld) {
            line.type('\r');
            carriageReturnHeld = false;
        }
        if (byte == breakByte) {
            line.echo(console);
            throw BreakRequest{};
        }
        if (byte == '\r') {
            carriageReturnHeld = true;
        } else {
            line.type(byte);
        }
    }
    if (carriageReturnHeld) {
        line.type('\r');
    }
    line.echo(console);
    return line.text();
}

RedirectedEntry::Fill RedirectedEntry::fill(Console& console) {
    // Once the end has been seen, the descriptor is not read again.
    if (ended_) {
        return Fill::ended;
    }
    console.flush();
    for (;;) {
        if (interruptRequested()) {
            return Fill::interrupted;
        }
        const ssize_t count = ::read(descriptor_, buffer_.data(), buffer_.size());
        if (count > 0) {
            next_ = 0;
            end_ = static_cast<std::size_t>(count);
            return Fill::data;
        }
        if (count == 0) {
            ended_ = true;
            return Fill::ended;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking descriptor has nothing yet: wait without a time limit, then go round
            // to ask for the break and read again.
            pollfd waiting{descriptor_, POLLIN, 0};
            ::poll(&waiting, 1, -1);
        } else if (errno == EINTR) {
            console.flush();  // a signal cut the wait short: the back end may have to act on it
        } else {
            raise(ErrorCode::deviceIoError);
        }
    }
}

}  // namespace wavecopy
