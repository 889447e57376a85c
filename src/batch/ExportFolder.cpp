#include "batch/ExportFolder.h"

#include <cerrno>

#include "console/RuntimeError.h"
#include "dos/HostPaths.h"

namespace wavecopy {

namespace {

std::vector<std::string> entriesOf(dos::OutputFolder* folder) {
    return folder != nullptr ? folder->entryNames() : std::vector<std::string>{};
}

}  // namespace

bool refusedAsExisting(const RuntimeError& failure) {
    return failure.errorCode == ErrorCode::pathFileAccessError && failure.hostError == EEXIST;
}

ExportFolder::ExportFolder(std::unique_ptr<dos::OutputFolder> folder, Text path,
                           OutputNames::Style style)
    : folder_(std::move(folder)), path_(std::move(path)), names_(entriesOf(folder_.get()), style) {}

// Defined here, where OutputFolder is a complete type, as the unique_ptr to it requires.
ExportFolder::~ExportFolder() = default;

std::optional<OutputNames::Claim> ExportFolder::claimFile(
    const Text& waveName, const Text& instrumentName, std::string_view extension,
    std::uint64_t size, const std::function<const Bytes&()>& bytes, unsigned plannedNumber) {
    const std::lock_guard lock(namesMutex_);
    return names_.claim(
        waveName, instrumentName, extension,
        [&](const Text& name) {
            return verdictOn(name, size, [&] {
                const Bytes& wanted = bytes();
                return folder_->holdsExactly(name, wanted.data(), wanted.size());
            });
        },
        plannedNumber);
}

std::optional<OutputNames::Claim> ExportFolder::claimFile(const Text& waveName,
                                                          const Text& instrumentName,
                                                          std::string_view extension,
                                                          const FileContent& content,
                                                          unsigned plannedNumber) {
    const std::lock_guard lock(namesMutex_);
    return names_.claim(
        waveName, instrumentName, extension,
        [&](const Text& name) {
            return verdictOn(name, content.size, [&] {
                return folder_->holdsExactlyPieces(name, content.size, content.make);
            });
        },
        plannedNumber);
}

std::optional<OutputNames::Claim> ExportFolder::claimNamed(const Text& base,
                                                           std::string_view extension,
                                                           const FileContent& content,
                                                           unsigned plannedNumber) {
    const std::lock_guard lock(namesMutex_);
    return names_.claimBase(
        base, extension,
        [&](const Text& name) {
            return verdictOn(name, content.size, [&] {
                return folder_->holdsExactlyPieces(name, content.size, content.make);
            });
        },
        plannedNumber);
}

Text ExportFolder::name() const {
    if (path_.empty()) {
        return path_;
    }
    const std::size_t slash = path_.find_last_of('/', path_.size() - 2);
    return path_.substr(slash == Text::npos ? 0 : slash + 1,
                        path_.size() - 1 - (slash == Text::npos ? 0 : slash + 1));
}

OutputNames::Verdict ExportFolder::verdictOn(const Text& name, std::uint64_t size,
                                             const std::function<bool()>& heldExactly) {
    // A name of no use is asked about once; those passed by again by each later claim.
    auto held = heldSizes_.find(name);
    if (held == heldSizes_.end()) {
        const std::optional<std::uint64_t> heldSize = folder_->regularFileSize(name);
        if (!heldSize) {
            return OutputNames::Verdict::neverAccepted;
        }
        held = heldSizes_.emplace(name, *heldSize).first;
    }
    if (held->second != size) {
        return OutputNames::Verdict::passedBy;
    }
    return heldExactly() ? OutputNames::Verdict::accepted : OutputNames::Verdict::passedBy;
}

ExportFolder* ExportFolder::subfolder(const Text& name, bool dryRun, unsigned plannedNumber) {
    const std::lock_guard lock(namesMutex_);
    const Text base = names_.baseOf(name);
    for (;;) {
        std::unique_ptr<dos::OutputFolder> opened;
        const std::optional<OutputNames::Claim> claim = names_.claimBase(
            base, "",
            [&](const Text& held) {
                opened = folder_->openFolder(held);
                return opened != nullptr ? OutputNames::Verdict::accepted
                                         : OutputNames::Verdict::neverAccepted;
            },
            plannedNumber);
        if (!claim) {
            return nullptr;
        }
        if (!claim->heldBefore && !dryRun) {
            try {
                opened = folder_->createFolder(claim->name);
            } catch (const RuntimeError& failure) {
                // Made by another process since the run read this folder: passed by, as a file's
                // name would be.
                if (refusedAsExisting(failure)) {
                    continue;
                }
                throw;
            }
        }
        return subfolders_
            .emplace_back(std::make_unique<ExportFolder>(std::move(opened),
                                                         path_ + claim->name + "/", names_.style()))
            .get();
    }
}

void ExportFolder::write(const Text& fileName, const Bytes& bytes) {
    const std::unique_ptr<dos::WritableFile> file = folder_->createNew(fileName);
    file->write(bytes.data(), bytes.size());
    file->close();
}

std::vector<std::optional<RuntimeError>> ExportFolder::writeAll(const std::vector<NewFile>& files) {
    std::vector<std::optional<RuntimeError>> failures(files.size());
    // Every file's bytes are handed over before the first is synced: the file system then writes
    // them out together, and the later syncs find little left to do.
    std::vector<std::unique_ptr<dos::WritableFile>> written(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            written[i] = folder_->createNewNamedUnsynced(files[i].name);
            dos::WritableFile& file = *written[i];
            files[i].content.make([&file](const unsigned char* bytes, std::size_t count) {
                file.write(bytes, count);
            });
        } catch (const RuntimeError& failure) {
            written[i].reset();
            failures[i] = failure;
        }
    }
    bool anyNamed = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!written[i]) {
            continue;
        }
        try {
            written[i]->close();
            anyNamed = true;
        } catch (const RuntimeError& failure) {
            failures[i] = failure;
        }
        written[i].reset();
    }
    if (anyNamed) {
        try {
            folder_->syncNames();
        } catch (const RuntimeError& failure) {
            for (std::optional<RuntimeError>& each : failures) {
                each = each.value_or(failure);
            }
        }
    }
    return failures;
}

}  // namespace wavecopy
