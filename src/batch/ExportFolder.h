#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch/OutputNames.h"
#include "console/RuntimeError.h"
#include "console/Text.h"
#include "export/FileContent.h"

namespace wavecopy {

namespace dos {
class OutputFolder;
}

// The folder's refusal of a name that exists: made by another process since the run read the
// folder's names, or in the moment between the creation and the naming.
bool refusedAsExisting(const RuntimeError& failure);

// A folder an export writes into: DIR, or, with --tree, one below it for an image or for a
// subdirectory of a disk. It names what goes into it by the rule of OutputNames, from what it held
// when the run came to it; its names are claimed under a lock of its own, from any thread.
class ExportFolder {
  public:
    using Bytes = std::vector<unsigned char>;

    // `folder` is null for one a dry run would make: empty, written to never. `path` is where it
    // lies inside DIR, "" or ending in '/'.
    ExportFolder(std::unique_ptr<dos::OutputFolder> folder, Text path,
                 OutputNames::Style style = OutputNames::Style::dos);
    ~ExportFolder();
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    const Text& path() const { return path_; }

    // A table name as a base of this folder's names.
    Text baseOf(const Text& tableName) const { return names_.baseOf(tableName); }

    // The name of a wave's file of `size` bytes: a file of that name the folder held before the run
    // is taken as it is when it holds exactly the bytes, which `bytes` gives (built, if need be,
    // only then: a file of another size is no candidate). The names are tried from the number the
    // run's plan gave the wave. Raises what `bytes` raises.
    std::optional<OutputNames::Claim> claimFile(const Text& waveName, const Text& instrumentName,
                                                std::string_view extension, std::uint64_t size,
                                                const std::function<const Bytes&()>& bytes,
                                                unsigned plannedNumber = 0);

    // The same for a file whose bytes are made as they are written: a file held before the run
    // of the same size is compared with them as they are made.
    std::optional<OutputNames::Claim> claimFile(const Text& waveName, const Text& instrumentName,
                                                std::string_view extension,
                                                const FileContent& content,
                                                unsigned plannedNumber = 0);
    // And for a base the run made itself (the name of an instrument's samples folder and a
    // patch-select suffix): taken as it is, not cut to 8 characters; numbered as every name when
    // it is taken.
    std::optional<OutputNames::Claim> claimNamed(const Text& base, std::string_view extension,
                                                 const FileContent& content,
                                                 unsigned plannedNumber = 0);

    // Its own name in the folder it lies in; "" for DIR.
    Text name() const;

    // A folder inside this one named after `name` (an image's base name or a disk's
    // subdirectory), made unless `dryRun`; a folder the folder held before the run is used as it
    // is. Nothing once every name of its base is taken; raises what the host raises. It lives as
    // long as this one.
    ExportFolder* subfolder(const Text& name, bool dryRun, unsigned plannedNumber = 0);

    // A new file of the claimed name; raises what the host raises (EEXIST's refusal where another
    // process took the name meanwhile).
    void write(const Text& fileName, const Bytes& bytes);

    // New files of the claimed names, each made as it is written, written in turn, the folder
    // synced once after the last is named rather than after each: for the files of one instrument's
    // samples folder. What raised for each file is given back, nothing for a file written; a failed
    // sync fails them all.
    struct NewFile {
        Text name;
        FileContent content;
    };
    std::vector<std::optional<RuntimeError>> writeAll(const std::vector<NewFile>& files);

  private:
    OutputNames::Verdict verdictOn(const Text& name, std::uint64_t size,
                                   const std::function<bool()>& heldExactly);

    std::unique_ptr<dos::OutputFolder> folder_;
    const Text path_;
    std::mutex namesMutex_;
    OutputNames names_;
    // The sizes of the regular files held before the run, looked at once each.
    std::unordered_map<Text, std::uint64_t> heldSizes_;
    std::deque<std::unique_ptr<ExportFolder>> subfolders_;
};

}  // namespace wavecopy
