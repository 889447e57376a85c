#include "batch/BatchCommand.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "console/EscapedText.h"
#include "disk/DiskLayout.h"

namespace wavecopy {

namespace {

constexpr std::string_view listOption = "--list";
constexpr std::string_view exportOption = "--export";
constexpr std::string_view instrumentOption = "--instrument";
constexpr std::string_view waveOption = "--wave";
constexpr std::string_view dryRunOption = "--dry-run";
constexpr std::string_view treeOption = "--tree";
constexpr std::string_view noVoiceOption = "--no-voice";
constexpr std::string_view jobsOption = "--jobs";
constexpr std::string_view shortJobsOption = "-j";
constexpr std::string_view formatOption = "--format";
constexpr std::string_view loopedOption = "--looped";
constexpr std::string_view dosNamesOption = "--dos-names";
constexpr std::string_view txRateOption = "--tx16w-rate";
constexpr std::string_view endOfOptions = "--";
constexpr std::string_view efeFormatName = "efe";
// More workers than this only wait on the same disk.
constexpr unsigned mostDefaultJobs = 8;
// The highest numbers the menus take: an instrument's is a 16-bit menu choice (a real disk
// numbers those of its subdirectories from 40 on), a wave's a slot of the wave table.
constexpr int highestInstrument = disk::highestInstrumentNumber;
constexpr int highestWave = 127;

// A number from 1 to `highest` in decimal digits.
std::optional<std::int16_t> menuNumber(std::string_view text, int highest) {
    // Five digits hold the highest instrument number, 32767, and keep the sum below within an int.
    // Leading zeros count: "00007" gives 7, "000007" is refused.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // Refusing 0 leaves it free to mean "not given" in the command, which checkOperands relies on.
    if (value < 1 || value > highest) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

// "--name" of "--name=value".
std::string_view optionName(std::string_view argument) {
    // Without '=' find gives npos, and substr then returns the whole argument.
    return argument.substr(0, argument.find('='));
}

bool isModeOption(std::string_view name) {
    return name == listOption || name == exportOption;
}

class Parser {
  public:
    explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    // Needs at least one argument, since front() is read unchecked, and can run only once per
    // Parser because it moves the result out.
    ParsedBatchCommand parse() {
        parsed_.command.jobs = defaultJobs();
        const std::string_view first = arguments_.front();
        parsed_.command.mode = optionName(first) == exportOption ? BatchCommand::Mode::exportWaves
                                                                 : BatchCommand::Mode::list;
        // --export=DIR: the directory is the first operand.
        if (const std::size_t equals = first.find('='); equals != std::string_view::npos) {
            // "--export=OUT A.IMG" and "--export OUT A.IMG" thus give the same operands.
            // "--export=" adds an empty one, which checkOperands refuses.
            operands_.emplace_back(first.substr(equals + 1));
        }
        bool optionsEnded = false;
        // The loop header has no increment because valueFor may also advance next_ when an option
        // takes the following argument as its value.
        for (next_ = 1; next_ < arguments_.size() && parsed_.usageError.empty();) {
            const std::string& argument = arguments_[next_++];
            // An empty argument and a lone "-" are operands. After "--" so is everything else,
            // which lets an image name begin with '-'.
            if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
                operands_.push_back(argument);
            } else if (argument == endOfOptions) {
                optionsEnded = true;
            } else {
                takeOption(argument);
            }
        }
        if (parsed_.usageError.empty()) {
            checkOperands();
        }
        return std::move(parsed_);
    }

  private:
    void takeOption(std::string_view argument) {
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        }
        BatchCommand& command = parsed_.command;
        if (isModeOption(name)) {
            fail(name == optionName(arguments_.front())
                     ? std::string(name) + " is given twice"
                     : std::string(listOption) + " and " + std::string(exportOption) +
                           " do not go together");
        } else if (name == instrumentOption) {
            command.instrument = numberFor(name, value, highestInstrument);
        } else if (name == waveOption) {
            command.wave = numberFor(name, value, highestWave);
        } else if (name == dryRunOption && !value &&
                   command.mode == BatchCommand::Mode::exportWaves) {
            command.dryRun = true;
        } else if (name == dryRunOption && !value) {
            fail("--dry-run goes with --export only");
        } else if (name == treeOption && !value &&
                   command.mode == BatchCommand::Mode::exportWaves) {
            command.tree = true;
        } else if (name == treeOption && !value) {
            fail("--tree goes with --export only");
        } else if (name == noVoiceOption && !value &&
                   command.mode == BatchCommand::Mode::exportWaves) {
            command.voice = false;
        } else if (name == noVoiceOption && !value) {
            fail("--no-voice goes with --export only");
        } else if ((name == jobsOption || (name == shortJobsOption && !value)) &&
                   command.mode == BatchCommand::Mode::exportWaves) {
            command.jobs = static_cast<unsigned>(numberFor(jobsOption, value, highestJobs));
        } else if (name == jobsOption || (name == shortJobsOption && !value)) {
            fail("--jobs goes with --export only");
        } else if (name == formatOption || name == txRateOption ||
                   (name == loopedOption && !value)) {
            takeExportChoice(name, value);
        } else if (name == dosNamesOption && !value &&
                   command.mode == BatchCommand::Mode::exportWaves) {
            command.dosNames = true;
        } else if (name == dosNamesOption && !value) {
            fail("--dos-names goes with --export only");
        } else {
            fail("unknown option '" + escapedText(argument) + "'");
        }
    }

    void takeExportChoice(std::string_view name, std::optional<std::string_view> value) {
        BatchCommand& command = parsed_.command;
        if (name == formatOption) {
            takeFormat(valueFor(value));
        } else if (command.mode != BatchCommand::Mode::exportWaves) {
            fail(std::string(name) + " goes with --export only");
        } else if (name == loopedOption) {
            command.txWave.looped = true;
        } else {
            command.txWave.rate = txRateNamed(valueFor(value));
            if (!command.txWave.rate) {
                fail("--tx16w-rate needs 16, 33 or 50");
            }
        }
    }

    // The files of a disk as they are, which a listing can list too, or a format of sound.
    void takeFormat(std::string_view named) {
        BatchCommand& command = parsed_.command;
        command.efeFiles = named == efeFormatName;
        const std::optional<SoundFormat> format = soundFormatNamed(named);
        command.instrumentFormat = instrumentFormatNamed(named);
        command.format = format.value_or(SoundFormat::w99);
        if (!format && !command.instrumentFormat && !command.efeFiles) {
            fail("--format needs w99, wav, aiff, flac, sfz, sf2 or efe");
        } else if (command.mode != BatchCommand::Mode::exportWaves && !command.efeFiles) {
            fail("--format goes with --export only, but for --format efe");
        }
    }

    // The value after '=' or, without one, the next argument.
    std::string_view valueFor(std::optional<std::string_view> value) {
        // The next argument is taken even if it looks like an option: in "--wave --tree" the value
        // is "--tree", which menuNumber refuses. "--wave=" has a value, an empty one, so nothing
        // more is taken.
        if (!value && next_ < arguments_.size()) {
            value = arguments_[next_++];
        }
        return value.value_or("");
    }

    std::int16_t numberFor(std::string_view name, std::optional<std::string_view> value,
                           int highest) {
        const std::optional<std::int16_t> number = menuNumber(valueFor(value), highest);
        if (!number) {
            fail(std::string(name) + " needs a number from 1 to " + std::to_string(highest));
            // fail returns normally, so a value is still needed here; the stored complaint ends
            // the parse.
            return 0;
        }
        return *number;
    }

    void checkOperands() {
        BatchCommand& command = parsed_.command;
        if (command.wave != 0 && command.instrument == 0) {
            fail("--wave needs --instrument");
            return;
        }
        const bool txWaves =
            command.format == SoundFormat::w99 && !command.instrumentFormat && !command.efeFiles;
        if (command.efeFiles && command.wave != 0) {
            fail(
                "--wave goes with the formats of waves, not --format efe, which writes whole "
                "files");
            return;
        }
        if (command.instrumentFormat && command.wave != 0) {
            fail("--wave goes with the formats of waves, not --format " +
                 std::string(nameOf(*command.instrumentFormat)) + ", which writes instruments");
            return;
        }
        if (!command.instrumentFormat && !command.voice) {
            fail("--no-voice goes with --format sfz or sf2 only");
            return;
        }
        if (!txWaves && command.txWave.looped) {
            fail("--looped goes with --format w99 only");
            return;
        }
        if (!txWaves && command.txWave.rate) {
            fail("--tx16w-rate goes with --format w99 only");
            return;
        }
        auto operand = operands_.begin();
        if (command.mode == BatchCommand::Mode::exportWaves) {
            if (operand == operands_.end()) {
                fail("--export needs a directory and images");
                return;
            }
            command.folder = *operand++;
            if (command.folder.empty()) {
                fail("--export needs a directory, not an empty name");
                return;
            }
        }
        command.images.assign(operand, operands_.end());
        if (command.images.empty()) {
            fail(std::string(optionName(arguments_.front())) + " needs at least one image");
        }
    }

    void fail(std::string complaint) {
        // Later complaints are dropped, so the user sees the earliest one.
        if (parsed_.usageError.empty()) {
            parsed_.usageError = std::move(complaint);
        }
    }

    // Held by reference, so the list must outlive the Parser.
    const std::vector<std::string>& arguments_;
    // Index 0 is the mode option, which parse reads separately.
    std::size_t next_ = 1;
    std::vector<std::string> operands_;
    ParsedBatchCommand parsed_;
};

}  // namespace

unsigned defaultJobs() {
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here; 16
    // becomes 8.
    return std::clamp(std::thread::hardware_concurrency(), 1u, mostDefaultJobs);
}

bool isBatchCommand(std::string_view firstArgument) {
    // "--list" must match exactly, whereas "--export" may carry "=DIR".
    return firstArgument == listOption || optionName(firstArgument) == exportOption;
}

ParsedBatchCommand parseBatchCommand(const std::vector<std::string>& arguments) {
    return Parser(arguments).parse();
}

}  // namespace wavecopy
