#include "batch/ImageFolders.h"

#include "batch/BatchReport.h"
#include "console/RuntimeError.h"

namespace wavecopy {

const std::string noFreeName = "no free file name left (~1 to ~999999 are taken)";
const std::string noFreeFolderName = "no free folder name left (~1 to ~999999 are taken)";

namespace {

// An image's file name without its folders and extension, for the name of its folder: a leading
// '.' belongs to the name.
Text imageBaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    Text name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != Text::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

ExportFolder* ImageFolders::folderFor(const std::string& imagePath,
                                      const std::vector<Text>& diskFolder) {
    if (!tree_) {
        return &root_;
    }
    const auto known = folders_.find(diskFolder);
    if (known != folders_.end()) {
        return known->second.folder;
    }
    ExportFolder* parent = &root_;
    Text name = imageBaseName(imagePath);
    if (!diskFolder.empty()) {
        parent = folderFor(imagePath, {diskFolder.begin(), diskFolder.end() - 1});
        name = diskFolder.back();
    }
    Choice& choice = folders_[diskFolder];
    if (parent == nullptr) {
        choice.failure = folders_.at({diskFolder.begin(), diskFolder.end() - 1}).failure;
        return nullptr;
    }
    try {
        choice.folder = parent->subfolder(name, dryRun_);
        if (choice.folder == nullptr) {
            choice.failure = noFreeFolderName;
        }
    } catch (const RuntimeError& failure) {
        choice.failure = failureReason(failure);
    }
    return choice.folder;
}

}  // namespace wavecopy
