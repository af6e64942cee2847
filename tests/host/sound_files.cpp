/*
 * Writes and reads whole sound files as interleaved doubles, throwing if a file cannot be opened.
 */
#include "sound_files.h"

#include <stdexcept>

namespace vst2host::testing {

void writeSound(const std::string& path, int format, int channels, int rate, const std::vector<double>& samples) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = rate;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // There is no handle after a failed open, so the error text is asked for with a null one.
  if (file == nullptr) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  // The length is given in frames: 96000 samples in 2 channels are 48000.
  sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
  sf_close(file);
}

Sound readSound(const std::string& path) {
  Sound sound;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
  if (file == nullptr) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
  // The buffer is sized from the opened file's header, so it must come after the open and before
  // the read.
  sound.samples.resize(static_cast<std::size_t>(sound.info.frames * sound.info.channels));
  sf_readf_double(file, sound.samples.data(), sound.info.frames);
  sf_close(file);
  return sound;
}

}  // namespace vst2host::testing
