/*
 * Turns printed items, raw bytes and edited entry lines into changes of a screen model, and
 * reports them to an observer. Text takes one path: printItem() settles line ends and print zones,
 * show() separates control bytes from glyphs, and glyph() or lineEnd() changes the model and
 * passes on what came of it. The model holds cells, cursor and pages, so the observer is told
 * positions read after the change. drawEntry() goes round that path and places the cells of an
 * entry line itself.
 */
#include "console/Console.h"

#include <algorithm>

#include "console/EntrySource.h"
#include "console/NumberText.h"
#include "console/RuntimeError.h"
#include "console/ScreenModel.h"
#include "console/ScreenObserver.h"

namespace wavecopy {

namespace {

constexpr int tabStop = 8;
constexpr int highestSupportedPage = 7;

namespace ControlByte {
constexpr unsigned char bell = 7;
constexpr unsigned char tab = 9;
constexpr unsigned char lineFeed = 10;
constexpr unsigned char home = 11;
constexpr unsigned char formFeed = 12;
constexpr unsigned char carriageReturn = 13;
constexpr unsigned char cursorRight = 28;
constexpr unsigned char cursorLeft = 29;
constexpr unsigned char cursorUp = 30;
constexpr unsigned char cursorDown = 31;
}  // namespace ControlByte

}  // namespace

struct Console::State {
    // The page limit is clamped before the model is built from it, which relies on highestPage
    // being declared ahead of model. A limit of 9 becomes 7 and gives 8 pages, 0 to 7; this->
    // picks the clamped member over the parameter of the same name.
    State(ScreenObserver& observer, EntrySource& entries, int rows, int highestPage)
        : observer(observer),
          entries(entries),
          highestPage(std::clamp(highestPage, 0, highestSupportedPage)),
          model(rows, this->highestPage + 1) {}

    // Each change goes to the model first, then to the observer.

    void glyph(unsigned char byte) {
        const ScreenModel::GlyphPlacement placement = model.showGlyph(byte);
        // A glyph shown on a full row ends that row first. The observer hears of the line end
        // before the glyph, since the glyph's row and column are those after any scroll.
        if (placement.lineEndedFirst) {
            observer.lineEnded(model.activePage(), placement.scrolled);
        }
        observer.glyphShown(model.activePage(), placement.row, placement.column, byte);
    }

    void lineEnd() {
        const bool scrolled = model.lineEnd();
        observer.lineEnded(model.activePage(), scrolled);
    }

    void cursorMoved() {
        observer.cursorMoved(model.activePage(), model.cursorRow(), model.cursorColumn());
    }

    void clear() {
        model.clear(!model.keyLabelsShown());
        observer.screenCleared(model.activePage(), !model.keyLabelsShown());
    }

    // Shows a byte as text does: the control bytes act, every other byte is a glyph.
    void show(unsigned char byte) {
        switch (byte) {
            case ControlByte::bell:
                observer.bell();
                break;
            case ControlByte::tab:
                // At least one blank is shown, even on a tab stop: position 5 takes 3 blanks to
                // reach 8, and position 8 takes 8 to reach 16.
                do {
                    glyph(ScreenModel::blank);
                } while (model.printPosition() % tabStop != 0);
                break;
            // Either byte ends the line by itself, so the pair of them in a text ends two lines.
            case ControlByte::lineFeed:
            case ControlByte::carriageReturn:
                lineEnd();
                break;
            case ControlByte::home:
                model.cursorHome();
                cursorMoved();
                break;
            case ControlByte::formFeed:
                model.clear(false);
                observer.screenCleared(model.activePage(), false);
                break;
            case ControlByte::cursorRight:
                model.cursorRight();
                cursorMoved();
                break;
            case ControlByte::cursorLeft:
                model.cursorLeft();
                cursorMoved();
                break;
            case ControlByte::cursorUp:
                model.cursorUp();
                cursorMoved();
                break;
            case ControlByte::cursorDown:
                model.cursorDown();
                cursorMoved();
                break;
            default:
                glyph(byte);
        }
    }

    void show(const Text& bytes) {
        for (const char byte : bytes) {
            show(static_cast<unsigned char>(byte));
        }
    }

    // An item: a line end first when it does not fit on the rest of a partly filled row, then its
    // bytes, then the separator.
    void printItem(const Text& itemText, Separator separator) {
        const int p = model.printPosition();
        // At position 70 of an 80-column row an item of 10 bytes still fits and one of 11 starts a
        // new row. At position 0 there is no line end however long the item is; it runs on over
        // the following rows.
        if (p != 0 && itemText.size() > static_cast<std::size_t>(lineWidth - p)) {
            lineEnd();
        }
        show(itemText);
        switch (separator) {
            case Separator::Semicolon:
                break;
            case Separator::EndOfLine:
                lineEnd();
                break;
            case Separator::Comma:
                nextPrintZone();
                break;
        }
    }

    // On to the next print zone, or a line end when no whole zone is left behind it.
    void nextPrintZone() {
        const int p = model.printPosition();
        // On a zone boundary this is a whole zone, not 0, so a comma moves on in any case. Were
        // zones 14 wide on rows of 80, position 50 would take 6 blanks, as the 30 columns left
        // cover 6 + 14; position 60 would need 10 + 14 with only 20 left and end the line.
        const int blanks = printZoneWidth - p % printZoneWidth;
        if (lineWidth - p >= blanks + printZoneWidth) {
            for (int i = 0; i < blanks; ++i) {
                glyph(ScreenModel::blank);
            }
        } else {
            lineEnd();
        }
    }

    // The observer and the entry source are held by reference, so both must outlive the console.
    ScreenObserver& observer;
    EntrySource& entries;
    int highestPage;
    ScreenModel model;
};

Console::Console(ScreenObserver& observer, EntrySource& entries, int rows, int highestPage)
    : state_(new State(observer, entries, rows, highestPage)) {}

Console::~Console() {
    // The console owns its state, and State is complete only in this file, so the deletion has to
    // stand here.
    delete state_;
}

void Console::printItem(std::int16_t value, Separator separator) {
    // The blank behind a number belongs to the item, so it counts when printItem() tests whether
    // the item fits on the row.
    state_->printItem(numberText(std::int32_t{value}) + " ", separator);
}

void Console::printItem(std::int32_t value, Separator separator) {
    state_->printItem(numberText(value) + " ", separator);
}

void Console::printItem(double value, Separator separator) {
    state_->printItem(numberText(value) + " ", separator);
}

void Console::printItem(const Text& text, Separator separator) {
    state_->printItem(text, separator);
}

void Console::printItem(const char* text, Separator separator) {
    state_->printItem(Text(text), separator);
}

Text Console::hexText(std::int32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Unsigned, so that the shift brings in zeros and the loop ends for negative values: -1 gives
    // FFFFFFFF. Testing after the first digit makes 0 come out as "0".
    auto bits = static_cast<std::uint32_t>(value);
    Text text;
    do {
        text.insert(text.begin(), digits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    return text;
}

void Console::clearScreen() {
    state_->clear();
}

void Console::setPages(int activePage, int visiblePage) {
    ScreenModel& model = state_->model;
    // Selecting the pages already selected does nothing, and the observer is not told.
    if (activePage == model.activePage() && visiblePage == model.visiblePage()) {
        return;
    }
    const auto exists = [this](int page) { return page >= 0 && page <= state_->highestPage; };
    // Both pages are checked before either is selected, so a bad number leaves the selection as it
    // was.
    if (!exists(activePage) || !exists(visiblePage)) {
        raise(ErrorCode::illegalFunctionCall);
    }
    model.selectPages(activePage, visiblePage);
    state_->observer.pagesSelected(activePage, visiblePage);
}

void Console::writeDirect(const Text& bytes) {
    state_->show(bytes);
}

void Console::bell() {
    state_->observer.bell();
}

int Console::rows() const {
    return state_->model.rows();
}

void Console::resize(int rows) {
    state_->model.resize(rows);
    // The observer is given the cursor's place again, as the model has it after the change of
    // rows.
    state_->cursorMoved();
}

long Console::scrolledRows() const {
    return state_->model.scrolledRows();
}

void Console::placeCursor(CellPosition position) {
    state_->model.placeCursor(position.row, position.column);
    state_->cursorMoved();
}

CellPosition Console::cursorPosition() const {
    return {state_->model.cursorRow(), state_->model.cursorColumn()};
}

int Console::printPosition() const {
    return state_->model.printPosition();
}

int Console::activePage() const {
    return state_->model.activePage();
}

int Console::visiblePage() const {
    return state_->model.visiblePage();
}

unsigned char Console::cell(int page, int row, int column) const {
    return state_->model.cell(page, row, column);
}

Text Console::rowText(int page, int row) const {
    return state_->model.rowText(page, row);
}

bool Console::keyLabelsShown() const {
    return state_->model.keyLabelsShown();
}

void Console::toggleKeyLabels() {
    ScreenModel& model = state_->model;
    model.showKeyLabels(!model.keyLabelsShown());
    state_->observer.keyLabelsChanged(model.keyLabelsShown());
}

// Control bytes are drawn here instead of acting: byte 7 shows a glyph, where writeDirect() would
// sound the bell.
void Console::echoGlyphs(const Text& bytes) {
    for (const char byte : bytes) {
        state_->glyph(static_cast<unsigned char>(byte));
    }
}

// Redraws an entry line from its origin, followed by staleLength blanks that wipe what a longer
// line left: 5 bytes in place of 8 need 3. The origin is the caller's and moves up with each
// scroll, so the next call starts from the right row.
void Console::drawEntry(CellPosition& origin, const Text& line, std::size_t staleLength,
                        std::size_t editPosition) {
    ScreenModel& model = state_->model;
    ScreenObserver& observer = state_->observer;
    const int page = model.activePage();
    const auto offsetOf = [&](std::size_t index) {
        return static_cast<long>(origin.column) + static_cast<long>(index);
    };
    // Columns count from 0 and rows from 1. With the origin at row 5, column 70, index 10 has
    // offset 80 and falls on row 6, column 0.
    const auto rowOf = [&](std::size_t index) {
        return origin.row + static_cast<int>(offsetOf(index) / lineWidth);
    };

    // The cursor may stand on the cell behind the line, so that cell needs a row too.
    const std::size_t drawn = line.size() + staleLength;
    const std::size_t lastIndex = std::max(drawn, editPosition);
    // Scrolls until the last cell needed lies in the text area, but stops once the origin is on
    // row 1, so the start of a very long line is not pushed out. An origin already below the text
    // area causes no scroll.
    while (rowOf(lastIndex) > model.lastTextRow() && origin.row > 1 &&
           origin.row <= model.lastTextRow()) {
        model.scrollTextArea();
        --origin.row;
        observer.textAreaScrolled(page);
    }

    Text segment;
    int segmentRow = 0;
    int segmentColumn = 0;
    const auto flushSegment = [&] {
        if (!segment.empty()) {
            observer.cellsRedrawn(page, segmentRow, segmentColumn, segment);
            segment.clear();
        }
    };
    for (std::size_t index = 0; index < drawn; ++index) {
        const int row = rowOf(index);
        const int column = static_cast<int>(offsetOf(index) % lineWidth);
        if (row > model.rows()) {
            break;
        }
        if (row < 1) {
            continue;  // the start of the line has left the top of a smaller window
        }
        // A segment covers one row at most: it is sent off at column 0 and a new one begun. An
        // empty segment means the first visible cell, which may lie in mid-row.
        if (column == 0 || segment.empty()) {
            flushSegment();
            segmentRow = row;
            segmentColumn = column;
        }
        const unsigned char byte =
            index < line.size() ? static_cast<unsigned char>(line[index]) : ScreenModel::blank;
        // This changes the model only; the observer gets the cells together when the segment is
        // flushed.
        model.putCell(row, column, byte);
        segment += static_cast<char>(byte);
    }
    flushSegment();

    // Behind the last glyph of a line that ends at column 79 the cursor keeps the p = 80 state
    // on that row, as showing the glyphs would have left it, rather than opening the next row.
    const bool behindFullRow =
        editPosition > 0 && editPosition >= line.size() && offsetOf(editPosition) % lineWidth == 0;
    if (behindFullRow) {
        model.placeCursorBehindRow(std::min(rowOf(editPosition - 1), model.rows()));
    } else {
        // Parts of a long line may lie outside the window, so the cursor's row is held within it.
        model.placeCursor(std::clamp(rowOf(editPosition), 1, model.rows()),
                          static_cast<int>(offsetOf(editPosition) % lineWidth));
    }
    state_->cursorMoved();
}

void Console::lineEnd() {
    state_->lineEnd();
}

void Console::flush() {
    state_->observer.flush();
}

EntrySource& Console::entrySource() {
    return state_->entries;
}

}  // namespace wavecopy
