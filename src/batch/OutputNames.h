#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/Text.h"

namespace wavecopy {

// The names of the files and folders one run makes in one folder, in one of two styles. In the DOS
// style (TX16W files, and every format for FAT floppies) a wave's name is the dialogue's output
// name for it in upper case; in the shown style it is the name the sampler shows, as it shows it
// (shownBaseOf). An unnamed wave takes its instrument's name; the extension is its format's
// (".W99", ".WAV", ".AIF", ".FLAC"); a folder's is its base alone. Where that is taken, it is the
// next numbered name: in the DOS style the next short name of the DOS kind, the base cut so that
// "~1" to "~9" fits in 8 characters ("SAWTOO~1.W99"), then "~10" and on ("SAWTO~10.W99"), up to
// "~999999", which leaves the base its first character; in the shown style the base followed by
// " (2)", " (3)" and on to " (1000000)" ("FLUTE 2 (2).WAV"). Names are compared without regard to
// case, as the file systems of most players' machines do.
//
// A claim may start at a number: the one its wave got in the run's plan, an OutputNames of no
// entries that every wave of the images claims in turn, selected or not. So a selection names a
// wave as the whole run would, and a re-run of it finds the files it wrote.
//
// The candidates are walked in that order, and the first one wins that is free, or is an entry the
// folder held before the run, spelled as this program spells it, not yet used by the run, that the
// caller accepts as it is (a file of the very bytes it would write, a folder to write into): so a
// second run of the same export takes the same names. Taken are the names the run has used, by an
// entry of the folder in any case, and those a file another process made meanwhile.
class OutputNames {
  public:
    static constexpr unsigned highestNumber = 999999;

    enum class Style { dos, shown };

    // What an entry the folder held before the run is to a claim: taken as it is, passed by, or of
    // no use to any claim (no regular file where a file is wanted), so never offered again.
    enum class Verdict { accepted, passedBy, neverAccepted };
    using Accepts = std::function<Verdict(const Text& name)>;

    struct Claim {
        Text name;
        bool heldBefore = false;  // an entry accepted as it is
        unsigned number = 0;      // in its base's series: 0 for the base itself
    };

    explicit OutputNames(const std::vector<std::string>& folderEntries, Style style = Style::dos);

    Style style() const { return style_; }

    // The base of a table name (the name of a wave, an instrument or a folder of a disk, or a host
    // file's name without its extension) in the style of these names.
    Text baseOf(const Text& tableName) const;

    // The upper-cased base of the dialogue's output name for a table name.
    static Text dosBaseOf(const Text& tableName);

    // A table name as the sampler shows it, made a name every common file system holds: trailing
    // blanks and NULs dropped, then every character that ext4, NTFS, FAT's long names or APFS
    // cannot hold (a control byte, 7Fh and above, / \ : * ? " < > |) turned into '_', and so is
    // a '.' at the end, which Windows drops; a name of nothing is "_". Letters keep their case;
    // blanks inside stay.
    static Text shownBaseOf(const Text& tableName);

    // The name for a wave, taken from then on; nothing once every name of its base is taken. A
    // name the folder refused because it exists by now stays taken, so the next claim for the same
    // wave gives the next one. `accepts` may raise; the names stay as they were.
    std::optional<Claim> claim(const Text& waveName, const Text& instrumentName,
                               std::string_view extension, const Accepts& accepts = {},
                               unsigned fromNumber = 0);
    // The same for a base of baseOf.
    std::optional<Claim> claimBase(const Text& base, std::string_view extension,
                                   const Accepts& accepts = {}, unsigned fromNumber = 0);

    // The base a wave's name comes from: its own name's, or its instrument's when it is unnamed.
    Text waveBaseOf(const Text& waveName, const Text& instrumentName) const;

  private:
    // The names of one base and extension. Names are only ever taken, never given back, so every
    // name below `next` is used or was held before the run: the search for a free one starts
    // there (or at a claim's own number above it), and a collection of many waves of one name is
    // named in linear time. Of the held ones, those passed by wait in `passedBy` for a later
    // claim that accepts them.
    struct Series {
        unsigned next = 0;
        std::set<unsigned> passedBy;
    };

    std::optional<Claim> acceptedPassedBy(Series& series, const Text& base,
                                          std::string_view extension, const Accepts& accepts);
    static Verdict verdictOn(const Text& name, const Accepts& accepts);
    Text numberedName(const Text& base, unsigned number, std::string_view extension) const;
    Claim use(Text name, bool heldBefore, unsigned number);
    bool isUsed(const Text& name) const;

    const Style style_;
    std::unordered_set<Text> held_;         // upper case
    std::unordered_set<Text> heldAsNamed_;  // those spelled as the run names them
    std::unordered_set<Text> used_;         // upper case
    std::unordered_map<Text, Series> series_;  // by base and extension
};

}  // namespace wavecopy
