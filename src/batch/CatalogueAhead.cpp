#include "batch/CatalogueAhead.h"

#include "batch/QuietConsole.h"
#include "batch/WorkerSignals.h"
#include "console/RuntimeError.h"
#include "disk/SharedFile.h"
#include "dos/HostPaths.h"
#include "image/ImageReader.h"

namespace wavecopy {

CatalogueAhead::CatalogueAhead(dos::HostPaths& paths, const std::vector<std::string>& images,
                               unsigned threads)
    : paths_(paths),
      images_(images),
      threads_(threads),
      window_(2 * std::size_t{threads}),
      roomMade_(threads),
      read_(images.size()),
      done_(images.size(), 0) {
    workers_.reserve(threads);
    for (std::size_t first = 0; first < threads; ++first) {
        workers_.emplace_back([this, first] {
            leaveSignalsToTheMainThread();
            work(first);
        });
    }
}

CatalogueAhead::~CatalogueAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    for (std::condition_variable& room : roomMade_) {
        room.notify_all();
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

std::optional<CatalogueAhead::Image> CatalogueAhead::take(std::size_t index) {
    std::unique_lock lock(mutex_);
    imageRead_.wait(lock, [&] { return done_[index] != 0; });
    next_ = index + 1;
    std::optional<Image> image = std::move(read_[index]);
    read_[index].reset();
    lock.unlock();
    // The window now reaches image index + window_, which the thread of image index reads: the
    // window is a multiple of the threads.
    roomMade_[index % threads_].notify_one();
    return image;
}

// Each thread reads every `threads_`-th image, no further ahead of the run than the window.
void CatalogueAhead::work(std::size_t first) {
    for (std::size_t index = first; index < images_.size(); index += threads_) {
        {
            std::unique_lock lock(mutex_);
            roomMade_[first].wait(lock, [&] { return stopping_ || index < next_ + window_; });
            if (stopping_) {
                return;
            }
        }
        std::optional<Image> image = read(images_[index]);
        {
            const std::lock_guard lock(mutex_);
            read_[index] = std::move(image);
            done_[index] = 1;
        }
        imageRead_.notify_one();
    }
}

// Reading ahead takes only the plain case: whatever else an image holds or raises, the run meets
// when it reads the image itself, and tells in its place.
std::optional<CatalogueAhead::Image> CatalogueAhead::read(const std::string& path) {
    try {
        const std::shared_ptr<dos::ReadableFile> file = paths_.openImage(path);
        ImageReader reader;
        reader.open(std::make_unique<disk::SharedFile>(file));
        if (!reader.containerDamage().empty() || reader.realDisk() != nullptr) {
            return std::nullopt;
        }
        reopenAsFixedLayout(reader, file);
        QuietConsole quiet;
        std::vector<CatalogueInstrument> catalogue =
            readFixedLayoutCatalogue(reader, quiet.console());
        if (catalogue.empty()) {
            return std::nullopt;
        }
        return Image{file, std::move(catalogue)};
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

}  // namespace wavecopy
