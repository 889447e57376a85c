#pragma once

#include <map>
#include <string>
#include <vector>

#include "batch/ExportFolder.h"
#include "console/Text.h"

namespace wavecopy {

// The folders an export writes an image's files into: DIR, or with --tree a folder for the image
// and below it one for each subdirectory of its disk, each made (and named) when its first file
// comes. One image at a time.
class ImageFolders {
  public:
    ImageFolders(ExportFolder& root, bool tree, bool dryRun)
        : root_(root), tree_(tree), dryRun_(dryRun) {}

    // Forgets the folders of the image before.
    void imageBegun() { folders_.clear(); }

    // The folder of an instrument in its disk's `diskFolder`; null where one could not be made,
    // and then failureOf() says why, for every later file of the image that goes there.
    ExportFolder* folderFor(const std::string& imagePath, const std::vector<Text>& diskFolder);
    const std::string& failureOf(const std::vector<Text>& diskFolder) const {
        return folders_.at(diskFolder).failure;
    }

  private:
    struct Choice {
        ExportFolder* folder = nullptr;
        std::string failure;  // why there is none
    };

    ExportFolder& root_;
    const bool tree_;
    const bool dryRun_;
    // The image's own folder under the empty path.
    std::map<std::vector<Text>, Choice> folders_;
};

// What a file or folder gets once every name of its base is taken.
extern const std::string noFreeName;
extern const std::string noFreeFolderName;

}  // namespace wavecopy
