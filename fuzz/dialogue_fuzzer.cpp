// The bytes are the redirected standard input of a whole session ("wavecopy A: B:") against a fixed
// image: menu choices, names, prompts answered or not, Ctrl-C bytes, input ending anywhere. Every
// failure must reach the error trap and every way out must return from run(); an exception that
// escapes, a crash, a sanitizer report, a leak or a hang is a finding.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "DialogueFixture.h"
#include "FuzzDrives.h"
#include "console/Console.h"
#include "console/RedirectedEntry.h"
#include "console/StreamScreen.h"
#include "files/StandardErrorDiagnostics.h"
#include "session/Session.h"

namespace {

using namespace wavecopy;

std::string_view asBytes(const std::vector<unsigned char>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The input as a file descriptor read like a redirected file: it ends where the bytes end.
int inputHolding(const std::uint8_t* data, std::size_t size) {
    const int input = ::memfd_create("dialogue", MFD_CLOEXEC);
    std::size_t written = 0;
    while (input >= 0 && written < size) {
        const ssize_t count = ::write(input, data + written, size - written);
        if (count <= 0) {
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    if (input < 0 || written != size || ::lseek(input, 0, SEEK_SET) != 0) {
        std::perror("dialogue input");
        std::abort();
    }
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::FuzzDrives drives;
    static const std::vector<unsigned char> image = fuzz::dialogueFixtureImage(false);
    static const std::vector<unsigned char> headerImage = fuzz::dialogueFixtureImage(true);
    static const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    drives.empty();
    drives.writeSourceFile(fuzz::fixtureImageName, asBytes(image));
    drives.writeSourceFile(fuzz::fixtureHeaderImageName, asBytes(headerImage));

    const int input = inputHolding(data, size);
    {
        host::PosixFileSystem fileSystem = drives.fileSystem();
        host::StandardErrorDiagnostics diagnostics(nowhere, fileSystem, {});
        fuzz::DiscardingSink sink;
        StreamScreen screen(sink);
        RedirectedEntry entries(input);
        Console console(screen, entries);
        Session session(console, fileSystem, diagnostics, "A: B:", nullptr);
        session.run();
        console.flush();
    }
    ::close(input);
    drives.requireNothingOutside();
    return 0;
}
