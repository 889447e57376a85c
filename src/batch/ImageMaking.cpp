#include "batch/ImageMaking.h"

#include <cctype>
#include <memory>
#include <optional>

#include "batch/BatchReport.h"
#include "batch/BatchRun.h"
#include "batch/EfeInputs.h"
#include "console/EscapedText.h"
#include "console/RuntimeError.h"
#include "disk/DiskLayout.h"
#include "diskwriter/DiskGeometry.h"
#include "diskwriter/DiskImageWriting.h"
#include "diskwriter/ImagePlan.h"
#include "dos/HostPaths.h"

namespace wavecopy {

namespace {

constexpr std::string_view command = "--make-image";
constexpr std::string_view diskOption = "--disk";

struct ImageCommand {
    std::string image;
    std::uint32_t blocks = diskwriter::doubleDensityBlocks;
    std::vector<std::string> inputs;
};

std::string lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// dd, hd, or a size in bytes, or in K, M or G (1024, 1024², 1024³ bytes), a whole number of
// blocks.
std::optional<std::uint32_t> diskBlocks(const std::string& value) {
    const std::string size = lowered(value);
    if (size == "dd") {
        return diskwriter::doubleDensityBlocks;
    }
    if (size == "hd") {
        return diskwriter::highDensityBlocks;
    }
    std::size_t digits = 0;
    while (digits < size.size() && std::isdigit(static_cast<unsigned char>(size[digits]))) {
        ++digits;
    }
    if (digits == 0 || digits > 12 || size.size() > digits + 1) {
        return std::nullopt;
    }
    std::uint64_t bytes = std::stoull(size.substr(0, digits));
    const std::string unit = size.substr(digits);
    const int shift = unit.empty()  ? 0
                      : unit == "k" ? 10
                      : unit == "m" ? 20
                      : unit == "g" ? 30
                                    : -1;
    if (shift < 0 || bytes > (std::uint64_t{1} << (63 - shift))) {
        return std::nullopt;
    }
    bytes <<= shift;
    const std::uint64_t blocks = bytes / disk::blockSize;
    if (bytes % disk::blockSize != 0 || blocks >= diskwriter::blockLimit ||
        !diskwriter::isFormattable(static_cast<std::uint32_t>(blocks))) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(blocks);
}

// The command, or what is wrong with it.
std::optional<ImageCommand> parse(const std::vector<std::string>& arguments, std::string& error) {
    ImageCommand parsed;
    std::size_t next = 1;
    if (arguments[0].size() > command.size()) {
        parsed.image = arguments[0].substr(command.size() + 1);
    } else if (arguments.size() > 1) {
        parsed.image = arguments[1];
        next = 2;
    }
    // An option there (a misplaced --disk) names no image: ./-NAME does.
    if (parsed.image.empty() || parsed.image.starts_with("-")) {
        error = "--make-image needs the name of the new image first";
        return std::nullopt;
    }
    bool options = true;
    for (std::size_t i = next; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == diskOption || argument.starts_with("--disk="))) {
            std::string value;
            if (argument != diskOption) {
                value = argument.substr(diskOption.size() + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                error = "--disk needs dd, hd or a size";
                return std::nullopt;
            }
            const std::optional<std::uint32_t> blocks = diskBlocks(value);
            if (!blocks) {
                error =
                    "--disk takes dd, hd or a size in bytes (K, M, G), a whole number of "
                    "512-byte blocks below 8G, not '" +
                    escapedText(value) + "'";
                return std::nullopt;
            }
            parsed.blocks = *blocks;
        } else if (options && argument.starts_with("-") && argument != "-") {
            error = "unknown option '" + escapedText(argument) + "'";
            return std::nullopt;
        } else {
            parsed.inputs.push_back(argument);
        }
    }
    if (parsed.inputs.empty()) {
        error = "--make-image needs EFE files or folders of them to put on the image";
        return std::nullopt;
    }
    return parsed;
}

// The folder of a path and the name in it.
std::pair<std::string, std::string> folderAndName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string counted(std::size_t count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

bool isImageMakingCommand(std::string_view firstArgument) {
    return firstArgument == command ||
           (firstArgument.starts_with(command) && firstArgument.size() > command.size() &&
            firstArgument[command.size()] == '=');
}

int runImageMaking(const std::vector<std::string>& arguments, BatchHost& host) {
    BatchReport report(host.output, host.errors, nullptr);
    std::string error;
    const std::optional<ImageCommand> parsed = parse(arguments, error);
    if (!parsed) {
        report.usageError(error);
        return batchUsageError;
    }
    const auto [folderPath, name] = folderAndName(parsed->image);
    if (name.empty() || name == "." || name == "..") {
        report.usageError("the new image needs a file name: '" + escapedText(parsed->image) + "'");
        return batchUsageError;
    }

    const EfeInputs inputs = readEfeInputs(host.paths, parsed->inputs);
    for (const diskwriter::ImageRefusal& note : inputs.notes) {
        report.note(BatchSubject(note.source), note.reason);
    }
    if (!inputs.refusal.source.empty()) {
        report.failed(BatchSubject(inputs.refusal.source),
                      inputs.refusal.reason + "; no image written");
        return batchFailure;
    }
    const diskwriter::PlannedImage planned = diskwriter::planImage(inputs.root, parsed->blocks);
    if (!planned.disk) {
        report.failed(BatchSubject(planned.refusal.source),
                      planned.refusal.reason + "; no image written");
        return batchFailure;
    }
    try {
        const std::unique_ptr<dos::OutputFolder> folder = host.paths.openFolder(folderPath);
        const std::unique_ptr<dos::WritableFile> image = folder->createNew(name);
        diskwriter::writePlainImage(*planned.disk, *image);
        image->close();
    } catch (const RuntimeError& failure) {
        report.failed(BatchSubject(parsed->image), failureReason(failure) + "; no image written");
        return batchFailure;
    }
    report.line(escapedText(parsed->image) + "\t" + diskwriter::diskDescription(parsed->blocks) +
                "\t" + counted(planned.files, "file") + "\t" + counted(planned.folders, "folder") +
                "\t" + counted(planned.disk->freeBlocks(), "block") + " free");
    return batchSuccess;
}

}  // namespace wavecopy
