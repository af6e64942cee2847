#include "sound_file.h"

#include <filesystem>
#include <system_error>

#include "host_error.h"

namespace vst2host {

SoundFileReader::SoundFileReader(const std::string& path) : path_(path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) throw HostError(path + ": no such file");
  if (std::filesystem::is_directory(path, error)) throw HostError(path + ": is a folder, not an audio file");
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (file_ == nullptr) {
    throw HostError(path + ": not an audio file that can be read (" + sf_strerror(nullptr) + ")");
  }
  if (info_.channels < 1 || info_.samplerate < 1 || info_.frames < 0) {
    sf_close(file_);
    file_ = nullptr;
    throw HostError(path + ": the file reports no channels, no sample rate or no length");
  }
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
  return static_cast<std::size_t>(got);
}

SoundFileWriter::SoundFileWriter(const std::string& path, const std::string& name, int format, int channels,
                                 int sampleRate)
    : name_(name) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) throw HostError(name_ + ": cannot write (" + sf_strerror(nullptr) + ")");
  // Without this an integer format wraps an overshoot round to the other
  // extreme, a far louder fault than a clipped peak.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter() {
  if (file_ != nullptr) sf_close(file_);
}

void SoundFileWriter::write(const double* interleaved, std::size_t frames, int) {
  const sf_count_t written = sf_writef_double(file_, interleaved, static_cast<sf_count_t>(frames));
  if (written != static_cast<sf_count_t>(frames)) {
    throw HostError(name_ + ": writing failed (" + sf_strerror(file_) + ")");
  }
}

void SoundFileWriter::close() {
  if (file_ == nullptr) return;
  sf_write_sync(file_);
  const int result = sf_close(file_);
  file_ = nullptr;
  if (result != 0) throw HostError(name_ + ": writing failed (" + sf_error_number(result) + ")");
}

}  // namespace vst2host
