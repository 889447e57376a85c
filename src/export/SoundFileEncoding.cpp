/*
 * Builds a whole sound file in a byte vector by giving libsndfile five callbacks that act on a
 * MemoryStream instead of a file on disk. The encoder opens the handle on that stream, attaches
 * key and loop in the way the format needs, writes the samples, closes the handle and only then
 * hands the bytes over. Each library failure becomes the same RuntimeError, and the handle is
 * closed on every way out.
 */
#include "export/SoundFileEncoding.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "console/RuntimeError.h"
#include "export/AiffInstrumentChunk.h"

namespace wavecopy {

namespace {

// The same ids go into the MARK markers and the INST chunk, which is how the sustain loop finds
// its two ends.
constexpr std::uint16_t loopStartMarker = 1;
constexpr std::uint16_t loopEndMarker = 2;

// A file in memory that libsndfile writes, seeks in and reads back as it builds its headers.
struct MemoryStream {
    std::vector<unsigned char> bytes;
    sf_count_t position = 0;
};

MemoryStream& streamOf(void* data) {
    return *static_cast<MemoryStream*>(data);
}

sf_count_t streamLength(void* data) {
    return static_cast<sf_count_t>(streamOf(data).bytes.size());
}

// The new position counts from the start unless `whence` says otherwise. It may lie past the end,
// which reading and writing both allow for; one before the start is refused and leaves the
// position as it was.
sf_count_t streamSeek(sf_count_t offset, int whence, void* data) {
    MemoryStream& stream = streamOf(data);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = stream.position;
    } else if (whence == SEEK_END) {
        base = static_cast<sf_count_t>(stream.bytes.size());
    }
    if (base + offset < 0) {
        return -1;
    }
    stream.position = base + offset;
    return stream.position;
}

sf_count_t streamRead(void* into, sf_count_t count, void* data) {
    MemoryStream& stream = streamOf(data);
    const auto size = static_cast<sf_count_t>(stream.bytes.size());
    // A position past the end makes the difference negative, and the clamp turns that into a read
    // of 0 bytes. With 100 bytes held and the position at 90, a request for 20 gets 10.
    const sf_count_t got = std::clamp<sf_count_t>(size - stream.position, 0, count);
    std::memcpy(into, stream.bytes.data() + stream.position, static_cast<std::size_t>(got));
    stream.position += got;
    return got;
}

sf_count_t streamWrite(const void* from, sf_count_t count, void* data) {
    MemoryStream& stream = streamOf(data);
    // The vector only grows, so going back to rewrite a header leaves the sound after it alone: 4
    // bytes written at position 4 of 100 keep the size at 100. After a seek past the end, resize
    // fills the gap with zeros.
    const auto end = static_cast<std::size_t>(stream.position + count);
    if (end > stream.bytes.size()) {
        stream.bytes.resize(end);
    }
    std::memcpy(stream.bytes.data() + stream.position, from, static_cast<std::size_t>(count));
    stream.position += count;
    return count;
}

sf_count_t streamTell(void* data) {
    return streamOf(data).position;
}

int majorFormatOf(SoundFormat format) {
    switch (format) {
        case SoundFormat::aiff:
            return SF_FORMAT_AIFF;
        case SoundFormat::flac:
            return SF_FORMAT_FLAC;
        default:
            return SF_FORMAT_WAV;
    }
}

// libsndfile's words for a failure live in the handle, which the unwinding closes: the reason
// stays general.
[[noreturn]] void raiseLibraryFailure() {
    throw RuntimeError{ErrorCode::deviceIoError, 0, 0, "libsndfile could not encode the file"};
}

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

void setWaveInstrument(SNDFILE* file, const WaveFacts& facts) {
    SF_INSTRUMENT instrument{};
    instrument.basenote = static_cast<char>(facts.rootKey);
    instrument.velocity_lo = 1;
    instrument.velocity_hi = 127;
    instrument.key_lo = 0;
    instrument.key_hi = 127;
    // Without a loop the zeroed struct leaves loop_count at 0, and only the key and its ranges are
    // stored.
    if (facts.loop) {
        instrument.loop_count = 1;
        instrument.loops[0].mode = SF_LOOP_FORWARD;
        instrument.loops[0].start = static_cast<unsigned>(facts.loop->start);
        instrument.loops[0].end = static_cast<unsigned>(facts.loop->end);
    }
    if (sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument) != SF_TRUE) {
        raiseLibraryFailure();
    }
}

// The loop's two ends as markers 1 and 2 (libsndfile writes AIFF cue points as MARK), the key and
// the loop's use of them as INST, which it leaves to its caller.
void setAiffInstrument(SNDFILE* file, const WaveFacts& facts) {
    if (facts.loop) {
        SF_CUES cues{};
        cues.cue_count = 2;
        cues.cue_points[0].indx = loopStartMarker;
        cues.cue_points[0].sample_offset = static_cast<std::uint32_t>(facts.loop->start);
        std::strcpy(cues.cue_points[0].name, "loop start");
        cues.cue_points[1].indx = loopEndMarker;
        cues.cue_points[1].sample_offset = static_cast<std::uint32_t>(facts.loop->end);
        std::strcpy(cues.cue_points[1].name, "loop end");
        if (sf_command(file, SFC_SET_CUE, &cues, sizeof cues) != SF_TRUE) {
            raiseLibraryFailure();
        }
    }
    std::array<unsigned char, 20> data =
        aiffInstrumentChunk(facts.rootKey, facts.loop.has_value(), loopStartMarker, loopEndMarker);
    SF_CHUNK_INFO chunk{};
    std::memcpy(chunk.id, "INST", 4);
    chunk.id_size = 4;
    chunk.datalen = static_cast<unsigned>(data.size());
    chunk.data = data.data();
    if (sf_set_chunk(file, &chunk) != SF_ERR_NO_ERROR) {
        raiseLibraryFailure();
    }
}

}  // namespace

std::vector<unsigned char> encodeSoundFile(SoundFormat format,
                                           const std::vector<std::int16_t>& samples,
                                           const WaveFacts& facts) {
    // Declared before the handle so that it outlives it: when an exception unwinds, sf_close may
    // still write through the callbacks into this stream.
    MemoryStream stream;
    // Two bytes a sample and some space for headers. It only saves reallocations, as streamWrite
    // grows the vector when needed.
    stream.bytes.reserve(2 * samples.size() + 1024);
    SF_VIRTUAL_IO io{streamLength, streamSeek, streamRead, streamWrite, streamTell};
    SF_INFO info{};
    info.samplerate = facts.wholeRateHz();
    info.channels = 1;
    info.format = majorFormatOf(format) | SF_FORMAT_PCM_16;
    SoundFile file(sf_open_virtual(&io, SFM_WRITE, &info, &stream));
    if (!file) {
        raiseLibraryFailure();
    }
    // Key and loop are set before the first sample is written, because libsndfile puts its header,
    // with these chunks, ahead of the sound.
    if (format == SoundFormat::wav) {
        setWaveInstrument(file.get(), facts);
    } else if (format == SoundFormat::aiff) {
        setAiffInstrument(file.get(), facts);
    }
    const auto frames = static_cast<sf_count_t>(samples.size());
    // With one channel a frame is one sample, so a smaller count means a write that fell short.
    if (sf_write_short(file.get(), samples.data(), frames) != frames) {
        raiseLibraryFailure();
    }
    // Closing completes the header, so the bytes are taken only afterwards. release() takes the
    // handle from the unique_ptr, which lets the result be checked and keeps the handle from being
    // closed twice.
    if (sf_close(file.release()) != 0) {
        raiseLibraryFailure();
    }
    return std::move(stream.bytes);
}

}  // namespace wavecopy
