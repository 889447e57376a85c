#include "batch/ImageWalking.h"

#include <cstddef>

#include "batch/BatchCommand.h"
#include "batch/BatchRun.h"
#include "batch/FieldText.h"
#include "disk/CutShortImage.h"
#include "disk/EnsoniqDisk.h"
#include "disk/SharedFile.h"
#include "dos/HostPaths.h"

namespace wavecopy {

namespace {

constexpr std::size_t bytesInFlight = 8u << 20;

}  // namespace

OrderedWrites runWrites(const BatchCommand& command, const BatchHost& host) {
    const bool writing = command.mode == BatchCommand::Mode::exportWaves && !command.dryRun;
    return OrderedWrites(writing ? command.jobs : 1, bytesInFlight, host.interrupted);
}

std::shared_ptr<dos::ReadableFile> openRunImage(ImageReader& reader, const BatchHost& host,
                                                const std::string& path, RunTelling& telling) {
    std::shared_ptr<dos::ReadableFile> image = host.paths.openImage(path);
    reader.open(std::make_unique<disk::SharedFile>(image));
    if (!reader.containerDamage().empty()) {
        telling.failed({path}, "damaged image: " + reader.containerDamage());
        return nullptr;
    }
    return image;
}

bool walkImages(ImageJob& job, const std::vector<std::string>& images, bool (*interrupted)(),
                const std::function<bool(std::size_t, const std::string&)>& runImage) {
    job.runBegun();
    bool finished = true;
    for (std::size_t index = 0; index < images.size() && finished; ++index) {
        if (interrupted()) {
            finished = false;
            break;
        }
        job.imageBegun(index, images[index]);
        finished = runImage(index, images[index]);
    }
    job.runEnded();
    return finished;
}

void tellImageEnd(const BatchCommand& command, const std::string& path,
                  const disk::EnsoniqDisk& disk, RunTelling& telling) {
    if (const std::string cut = disk.cutShortText(); !cut.empty()) {
        telling.note({path}, cut);
    }
    for (const std::vector<Text>& folder : disk.foldersPastImageEnd()) {
        const std::string damage = disk::folderPastImageEndText(folderField(folder));
        if (command.mode == BatchCommand::Mode::exportWaves && command.instrument == 0) {
            telling.failed({path}, damage);
        } else {
            telling.note({path}, damage);
        }
    }
}

}  // namespace wavecopy
