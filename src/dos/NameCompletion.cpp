/*
 * Completes names in a single pass over their characters. completePath picks the drive, puts the
 * current directory in front of a relative name and feeds the rest to PathBuilder, which checks
 * and appends each character and resolves "." and ".." when a separator or the end closes the
 * component. insertCurrentDirectory, if needed, comes before the first take, and finish comes
 * last. completeFileName adds the checks for names that must denote one file.
 */
#include "dos/NameCompletion.h"

#include "console/RuntimeError.h"
#include "dos/DosNames.h"
#include "dos/FileSystem.h"

namespace wavecopy {

namespace {

// Builds the completed path character by character, knowing where the current component began.
// The path always starts with the drive letter, ':' and the root's separator at index 2.
class PathBuilder {
  public:
    // path_ is declared before componentStart_ and so is initialised first; its size of 2 is ready
    // here.
    explicit PathBuilder(char drive) : path_{drive, ':'}, componentStart_(path_.size()) {}

    void insertCurrentDirectory(const Text& directory) {
        append('\\');
        for (char c : directory) {
            append(c);
        }
        // At the root the directory is empty and the path already ends in its separator, so a
        // second one is not added.
        if (path_.back() != '\\') {
            append('\\');
        }
        startComponent();
    }

    void take(char c) {
        if (dos::isSeparator(c)) {
            append(c);
            endComponentAtSeparator();
            return;
        }
        const Text component = currentComponent();
        if (component == "..") {
            raise(ErrorCode::badFileName);  // only a separator may follow ".."
        }
        if (c == '.') {
            // A dot may open a component or follow a lone dot, which makes "." and ".." possible;
            // elsewhere a second dot is refused.
            if (component.empty() || component == ".") {
                hasDot_ = true;
            } else if (hasDot_) {
                raise(ErrorCode::badFileName);
            }
            hasDot_ = true;
            append('.');
            return;
        }
        if (dos::isForbiddenNameCharacter(static_cast<unsigned char>(c))) {
            raise(ErrorCode::badFileName);
        }
        if (!hasDot_) {
            // "longnames" becomes "LONGNAME.S": the ninth character finds the count at 8, so a dot
            // goes in before it. A dot typed later in that component is then refused. Extension
            // characters are not counted here.
            if (baseLength_ == dos::baseNameLimit) {
                append('.');
                hasDot_ = true;
            } else {
                ++baseLength_;
            }
        }
        append(dos::upperCase(c));
    }

    // A trailing "." or ".." names a directory, so the separator left at the end is removed and
    // that directory becomes the last component. "A:\X\Y\.." shrinks to "A:\X\" and then to
    // "A:\X", with the last component at index 3. The root keeps its separator and has an empty
    // last component.
    CompletedPath finish() {
        const Text component = currentComponent();
        if (component != "." && component != "..") {
            return {path_, componentStart_};
        }
        if (component == ".") {
            path_.erase(componentStart_);
        } else {
            dropParentOf(componentStart_ - 1);
        }
        if (path_.size() == rootLength) {
            return {path_, path_.size()};
        }
        path_.pop_back();
        return {path_, path_.find_last_of("\\/") + 1};
    }

  private:
    static constexpr std::size_t rootLength = 3;  // "A:\"

    Text currentComponent() const { return path_.substr(componentStart_); }

    void append(char c) {
        // The limit applies to the path as it grows, inserted dots included, so a name can be
        // refused even if a later ".." would have shortened it.
        if (path_.size() == completedPathLimit) {
            raise(ErrorCode::badFileName);
        }
        path_ += c;
    }

    void startComponent() {
        componentStart_ = path_.size();
        hasDot_ = false;
        baseLength_ = 0;
    }

    void endComponentAtSeparator() {
        const std::size_t separator = path_.size() - 1;
        const Text component = path_.substr(componentStart_, separator - componentStart_);
        if (component == ".") {
            path_.erase(componentStart_);
        } else if (component == "..") {
            dropParentOf(componentStart_ - 1);
        }
        startComponent();
    }

    // Removes ".." and the component before it with both separators: the separator at
    // `separatorBefore` ends the parent; raises 64 when that separator is the root's.
    void dropParentOf(std::size_t separatorBefore) {
        if (separatorBefore < rootLength) {
            raise(ErrorCode::badFileName);
        }
        // The search starts left of the separator that ends the parent, to find the one before the
        // parent.
        const std::size_t parentSeparator = path_.find_last_of("\\/", separatorBefore - 1);
        path_.erase(parentSeparator + 1);
        componentStart_ = path_.size();
    }

    Text path_;
    std::size_t componentStart_;
    bool hasDot_ = false;
    std::size_t baseLength_ = 0;
};

}  // namespace

CompletedPath completePath(dos::FileSystem& fileSystem, const Text& fileSpec) {
    const char drive = dos::driveOf(fileSpec, fileSystem.currentDrive());
    std::size_t next = dos::hasDriveDesignator(fileSpec) ? 2 : 0;
    // Asked for even when the name is absolute, because this call raises 68 for a missing drive.
    const Text currentDirectory = fileSystem.currentDirectory(drive);

    PathBuilder builder(drive);
    if (next == fileSpec.size() || !dos::isSeparator(fileSpec[next])) {
        builder.insertCurrentDirectory(currentDirectory);
    }
    for (; next < fileSpec.size(); ++next) {
        builder.take(fileSpec[next]);
    }
    return builder.finish();
}

Text completeFileName(dos::FileSystem& fileSystem, const Text& name) {
    if (name.empty()) {
        raise(ErrorCode::badFileNameOrNumber);
    }
    const CompletedPath completed = completePath(fileSystem, name);
    // The search begins at the last component; wildcards in earlier ones are not looked for here.
    if (completed.path.find_first_of("*?", completed.lastComponent) != Text::npos) {
        raise(ErrorCode::badFileName);
    }
    return completed.path;
}

}  // namespace wavecopy
