// Audio files through libsndfile: every format it reads in, the chosen
// format out, as the render's source and sink.
#pragma once

#include <sndfile.h>

#include <string>

#include "offline_render.h"

namespace vst2host {

class SoundFileReader : public AudioSource {
 public:
  // Throws HostError for a missing file, one that is not a regular file
  // (looked at before it is opened: a FIFO would block the open), or one
  // libsndfile cannot read.
  explicit SoundFileReader(const std::string& path);
  ~SoundFileReader() override;
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  int channels() const override { return info_.channels; }
  double sampleRate() const override { return info_.samplerate; }
  std::int64_t frames() const override { return info_.frames; }
  std::size_t read(double* interleaved, std::size_t frames) override;

  int format() const { return info_.format; }
  // What the header declares; more than frames() when the file was cut off.
  std::int64_t declaredFrames() const { return declaredFrames_; }
  std::int64_t framesRead() const { return framesRead_; }

 private:
  std::string path_;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
  std::int64_t declaredFrames_ = 0;
  std::int64_t framesRead_ = 0;
};

class SoundFileWriter : public AudioSink {
 public:
  // `path` is where the bytes go (the temporary file); `name` is what errors
  // call it. `expectedFrames` is how long the output will be: a WAV that
  // would outgrow its 32-bit sizes is written as RF64, and another container
  // that would is refused (HostError) before anything is written.
  SoundFileWriter(const std::string& path, const std::string& name, int format, int channels, int sampleRate,
                  std::int64_t expectedFrames);
  ~SoundFileWriter() override;
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  void write(const double* interleaved, std::size_t frames, int channels) override;
  // Flushes and closes; throws HostError when the data did not reach the
  // disk or the file does not read back as long as what was written.
  void close();

  // The format the file was opened as.
  int format() const { return format_; }

 private:
  std::string path_;
  std::string name_;
  int format_;
  SNDFILE* file_ = nullptr;
  std::int64_t framesWritten_ = 0;
};

}  // namespace vst2host
