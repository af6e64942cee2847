// Audio files through libsndfile: every format it reads in, the chosen
// format out, as the render's source and sink.
#pragma once

#include <sndfile.h>

#include <string>

#include "offline_render.h"

namespace vst2host {

class SoundFileReader : public AudioSource {
 public:
  // Throws HostError for a missing file or one libsndfile cannot read.
  explicit SoundFileReader(const std::string& path);
  ~SoundFileReader() override;
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  int channels() const override { return info_.channels; }
  double sampleRate() const override { return info_.samplerate; }
  std::int64_t frames() const override { return info_.frames; }
  std::size_t read(double* interleaved, std::size_t frames) override;

  int format() const { return info_.format; }

 private:
  std::string path_;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

class SoundFileWriter : public AudioSink {
 public:
  // `path` is where the bytes go (the temporary file); `name` is what errors call it.
  SoundFileWriter(const std::string& path, const std::string& name, int format, int channels, int sampleRate);
  ~SoundFileWriter() override;
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  void write(const double* interleaved, std::size_t frames, int channels) override;
  // Flushes and closes; throws HostError when the data did not reach the disk.
  void close();

 private:
  std::string name_;
  SNDFILE* file_ = nullptr;
};

}  // namespace vst2host
