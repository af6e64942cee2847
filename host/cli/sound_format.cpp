/*
 * Turns a --format request into a libsndfile format code, and codes back into names for messages
 * and help. A code holds the container and the sample format in separate bits; outputFormat starts
 * from the input's two parts, replaces those the request names and asks libsndfile whether the
 * result can be written. Parsing, descriptions and help share the same two tables, so a new entry
 * reaches all three.
 */
#include "sound_format.h"

#include <sndfile.h>

#include "host_error.h"

namespace vst2host {
namespace {

struct NamedFormat {
  const char* name;
  int code;
};

constexpr NamedFormat kContainers[] = {
    {"wav", SF_FORMAT_WAV},   {"wavex", SF_FORMAT_WAVEX}, {"w64", SF_FORMAT_W64},   {"rf64", SF_FORMAT_RF64},
    {"aiff", SF_FORMAT_AIFF}, {"au", SF_FORMAT_AU},       {"caf", SF_FORMAT_CAF},   {"flac", SF_FORMAT_FLAC},
    {"ogg", SF_FORMAT_OGG},   {"mpeg", SF_FORMAT_MPEG},   {"raw", SF_FORMAT_RAW},
};

constexpr NamedFormat kSampleFormats[] = {
    {"pcm8", SF_FORMAT_PCM_S8}, {"pcmu8", SF_FORMAT_PCM_U8},   {"pcm16", SF_FORMAT_PCM_16},
    {"pcm24", SF_FORMAT_PCM_24}, {"pcm32", SF_FORMAT_PCM_32},  {"float", SF_FORMAT_FLOAT},
    {"double", SF_FORMAT_DOUBLE}, {"ulaw", SF_FORMAT_ULAW},    {"alaw", SF_FORMAT_ALAW},
    {"vorbis", SF_FORMAT_VORBIS}, {"opus", SF_FORMAT_OPUS},    {"mp3", SF_FORMAT_MPEG_LAYER_III},
};

// What a container gets when the input's sample format does not fit it.
int preferredSamples(int container) {
  switch (container) {
    case SF_FORMAT_FLAC: return SF_FORMAT_PCM_24;
    case SF_FORMAT_OGG: return SF_FORMAT_VORBIS;
    case SF_FORMAT_MPEG: return SF_FORMAT_MPEG_LAYER_III;
    default: return SF_FORMAT_PCM_24;
  }
}

// The match is exact and case-sensitive; nullptr means the name is not in the table.
template <std::size_t N>
const NamedFormat* findByName(const NamedFormat (&table)[N], const std::string& name) {
  for (const NamedFormat& entry : table) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

template <std::size_t N>
std::string nameOf(const NamedFormat (&table)[N], int code) {
  for (const NamedFormat& entry : table) {
    if (entry.code == code) return entry.name;
  }
  return "format 0x" + std::to_string(code);
}

template <std::size_t N>
std::string namesOf(const NamedFormat (&table)[N]) {
  std::string names;
  for (const NamedFormat& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return names;
}

// Asks libsndfile about the combination without opening a file, since channel count and rate can
// rule out a format too.
bool writable(int format, int channels, int sampleRate) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  return sf_format_check(&info) != 0;
}

}  // namespace

int outputFormat(int inputFormat, const std::string& request, int channels, int sampleRate) {
  // The two masks drop the input's byte-order bits, so the output gets its container's default
  // order.
  int container = inputFormat & SF_FORMAT_TYPEMASK;
  int samples = inputFormat & SF_FORMAT_SUBMASK;
  bool samplesChosen = false;
  if (!request.empty()) {
    const auto colon = request.find(':');
    // Without a colon, find gives npos and substr takes the whole request.
    const std::string first = request.substr(0, colon);
    const std::string second = colon == std::string::npos ? std::string() : request.substr(colon + 1);
    // A container name is tried first. A sample format may stand in first place only when there is
    // no colon, so "pcm16" is accepted and "pcm16:wav" is refused.
    if (const NamedFormat* named = findByName(kContainers, first)) {
      container = named->code;
    } else if (const NamedFormat* alone = colon == std::string::npos ? findByName(kSampleFormats, first) : nullptr) {
      samples = alone->code;
      samplesChosen = true;
    } else {
      throw HostError("--format " + request + ": unknown format (containers: " + namesOf(kContainers) +
                      "; sample formats: " + namesOf(kSampleFormats) + ")");
    }
    // A request such as "wav:" leaves the second name empty, which matches no entry and is
    // refused.
    if (colon != std::string::npos) {
      const NamedFormat* named = findByName(kSampleFormats, second);
      if (named == nullptr) {
        throw HostError("--format " + request + ": unknown sample format '" + second + "' (" +
                        namesOf(kSampleFormats) + ")");
      }
      samples = named->code;
      samplesChosen = true;
    }
  }
  const int format = container | samples;
  if (writable(format, channels, sampleRate)) return format;
  // The fallback applies only when the user named no sample format: a 16-bit WAV input with "ogg"
  // becomes Ogg Vorbis, but "ogg:pcm16" is an error rather than a silent change.
  if (!samplesChosen && writable(container | preferredSamples(container), channels, sampleRate)) {
    return container | preferredSamples(container);
  }
  throw HostError("cannot write " + describeFormat(format) + " with " + std::to_string(channels) + " channels at " +
                  std::to_string(sampleRate) + " Hz");
}

std::string describeFormat(int format) {
  return nameOf(kContainers, format & SF_FORMAT_TYPEMASK) + ", " + nameOf(kSampleFormats, format & SF_FORMAT_SUBMASK);
}

bool clipsBeyondFullScale(int format) {
  // Only the sample format decides, whatever the container; formats not listed here, mp3 among
  // them, count as clipping.
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
      return false;
    default:
      return true;
  }
}

std::string formatNamesHelp() {
  return "CONTAINER, SAMPLES or CONTAINER:SAMPLES; containers: " + namesOf(kContainers) +
         "; samples: " + namesOf(kSampleFormats);
}

}  // namespace vst2host
