#include "sound_file.h"

#include <algorithm>

#include "declared_length.h"
#include "file_kind.h"
#include "host_error.h"
#include "output_size_limit.h"

namespace vst2host {

namespace {

// Lossy containers count their frames from granules and frames that need
// not add up to the samples written, and raw data has no header to read;
// the rest read back exactly.
bool readsBackExactly(int format) {
  const int container = format & SF_FORMAT_TYPEMASK;
  return container != SF_FORMAT_OGG && container != SF_FORMAT_MPEG && container != SF_FORMAT_RAW;
}

}  // namespace

SoundFileReader::SoundFileReader(const std::string& path) : path_(path) {
  requireRegularFile(path, "an audio file");
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (file_ == nullptr) {
    throw HostError(path + ": not an audio file that can be read (" + sf_strerror(nullptr) + ")");
  }
  if (info_.channels < 1 || info_.samplerate < 1 || info_.frames < 0) {
    sf_close(file_);
    file_ = nullptr;
    throw HostError(path + ": the file reports no channels, no sample rate or no length");
  }
  declaredFrames_ = std::max<std::int64_t>(info_.frames, declaredWaveFrames(path).value_or(0));
}

SoundFileReader::~SoundFileReader() {
  if (file_ != nullptr) sf_close(file_);
}

std::size_t SoundFileReader::read(double* interleaved, std::size_t frames) {
  const sf_count_t got = sf_readf_double(file_, interleaved, static_cast<sf_count_t>(frames));
  if (got < 0) throw HostError(path_ + ": reading failed (" + sf_strerror(file_) + ")");
  if (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR) {
    throw HostError(path_ + ": reading failed (" + sf_strerror(file_) + ")");
  }
  framesRead_ += got;
  return static_cast<std::size_t>(got);
}

SoundFileWriter::SoundFileWriter(const std::string& path, const std::string& name, int format, int channels,
                                 int sampleRate, std::int64_t expectedFrames)
    : path_(path), name_(name), format_(formatForLength(format, channels, expectedFrames, name)) {
  SF_INFO info{};
  info.format = format_;
  info.channels = channels;
  info.samplerate = sampleRate;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) throw HostError(name_ + ": cannot write (" + sf_strerror(nullptr) + ")");
  // Without this an integer format wraps an overshoot round to the other
  // extreme, a far louder fault than a clipped peak.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Should the output end up smaller than expected, it stays a plain WAV.
  if (grewIntoRf64(format, format_)) sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter() {
  if (file_ != nullptr) sf_close(file_);
}

void SoundFileWriter::write(const double* interleaved, std::size_t frames, int) {
  const sf_count_t written = sf_writef_double(file_, interleaved, static_cast<sf_count_t>(frames));
  if (written != static_cast<sf_count_t>(frames)) {
    throw HostError(name_ + ": writing failed (" + sf_strerror(file_) + ")");
  }
  framesWritten_ += written;
}

void SoundFileWriter::close() {
  if (file_ == nullptr) return;
  sf_write_sync(file_);
  const int result = sf_close(file_);
  file_ = nullptr;
  if (result != 0) throw HostError(name_ + ": writing failed (" + sf_error_number(result) + ")");
  if (!readsBackExactly(format_)) return;
  // The last word on whether the header can describe what was written.
  SF_INFO written{};
  SNDFILE* check = sf_open(path_.c_str(), SFM_READ, &written);
  const std::int64_t readable = check != nullptr ? written.frames : -1;
  if (check != nullptr) sf_close(check);
  if (readable != framesWritten_) {
    throw HostError(name_ + ": the written file reads back as " + std::to_string(readable) + " of the " +
                    std::to_string(framesWritten_) + " frames written");
  }
}

}  // namespace vst2host
