/*
 * Cuts, searches, joins and compares texts byte by byte, with positions counted from 1 and 0 for
 * "not found". Results are new values; the arguments stay unchanged. Where arguments have a legal
 * range, `failUnless` checks them before any work is done and raises on a breach.
 */
#include "console/TextOps.h"

#include <algorithm>

#include "console/RuntimeError.h"

namespace wavecopy {

namespace {

void failUnless(bool legal) {
    if (!legal) {
        raise(ErrorCode::illegalFunctionCall);
    }
}

std::int32_t lengthOf(const Text& s) {
    return static_cast<std::int32_t>(s.size());
}

}  // namespace

Text leftText(const Text& s, std::int32_t n) {
    failUnless(n >= 0);
    // `substr` stops at the end of the text, so a larger `n` gives the whole text.
    return s.substr(0, static_cast<std::size_t>(n));
}

Text rightText(const Text& s, std::int32_t n) {
    failUnless(n >= 0);
    // Without this cap the subtraction below would wrap around for an `n` beyond the length.
    const std::size_t kept = std::min(s.size(), static_cast<std::size_t>(n));
    return s.substr(s.size() - kept);
}

Text midText(const Text& s, std::int32_t start, std::int32_t count) {
    failUnless(start >= 1 && count >= 0);
    // Must come before `substr`, which throws when the position lies beyond the end.
    if (start > lengthOf(s)) {
        return {};
    }
    return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

Text overwriteText(const Text& s, std::int32_t position, const Text& r) {
    failUnless(position >= 1 && position <= lengthOf(s));
    const auto from = static_cast<std::size_t>(position - 1);
    Text result = s;
    // Cut to the room left, so the length never changes: "XYZ" written over "HELLO" from position
    // 4 replaces 2 characters and gives "HELXY".
    const std::size_t replaced = std::min(r.size(), s.size() - from);
    result.replace(from, replaced, r, 0, replaced);
    return result;
}

std::int32_t findText(std::int32_t start, const Text& s, const Text& t) {
    failUnless(start >= 1);
    // An empty `s` gives 0 even for an empty `t`; otherwise an empty `t` is found at `start`
    // itself. "AB" sought in "ABAB" from 2 is found at index 2, which returns 3.
    if (s.empty() || start > lengthOf(s)) {
        return 0;
    }
    const std::size_t found = s.find(t, static_cast<std::size_t>(start - 1));
    return found == Text::npos ? 0 : static_cast<std::int32_t>(found) + 1;
}

std::int32_t findText(const Text& s, const Text& t) {
    return findText(1, s, t);
}

Text charText(std::int32_t n) {
    failUnless(n >= 0 && n <= 255);
    return Text(1, static_cast<char>(n));
}

std::int32_t charCode(const Text& s) {
    failUnless(!s.empty());
    // Through unsigned char, so that byte 200 gives 200 and not a negative number.
    return static_cast<unsigned char>(s.front());
}

Text repeatChar(std::int32_t count, std::int32_t code) {
    failUnless(count >= 0 && count <= static_cast<std::int32_t>(textLimit));
    // Only the low 8 bits of `code` count: 321 gives character 65.
    return Text(static_cast<std::size_t>(count), static_cast<char>(code & 0xFF));
}

Text joinText(const Text& a, const Text& b) {
    failUnless(a.size() + b.size() <= textLimit);
    return a + b;
}

int compareText(const Text& a, const Text& b) {
    // std::string compares through char_traits<char>, which orders bytes as unsigned values.
    const int order = a.compare(b);
    // `compare` promises only a sign, so the result is reduced to -1, 0 or 1.
    return (order > 0) - (order < 0);
}

// Strips blanks only, not tabs or NULs; a text of nothing but blanks becomes empty.
Text trimLeading(const Text& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == Text::npos ? Text{} : s.substr(first);
}

Text trimTrailing(const Text& s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == Text::npos ? Text{} : s.substr(0, last + 1);
}

}  // namespace wavecopy
