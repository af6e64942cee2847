/*
 * Converts between PresetFile and the big-endian bytes of a VST 2 program or bank file. Encoding
 * appends one record to a byte vector, recursing for the programs of a parameter-list bank, and
 * fills in each record's size once its end is known. Decoding walks the bytes with FieldReader,
 * which checks the bounds before each read, and requires every declared size and count to agree
 * with the bytes present. Any mismatch throws HostError with a text that says where it happened;
 * readPresetFile adds the path to it.
 */
#include "preset_file.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "big_endian.h"
#include "host_error.h"

namespace vst2host {
namespace {

// A record starts with kChunkMagic whatever its form; the second magic tells program from bank and
// parameter list from opaque chunk.
constexpr VstInt32 kChunkMagic = fourCharCode('C', 'c', 'n', 'K');
constexpr VstInt32 kProgramParametersMagic = fourCharCode('F', 'x', 'C', 'k');
constexpr VstInt32 kProgramChunkMagic = fourCharCode('F', 'P', 'C', 'h');
constexpr VstInt32 kBankParametersMagic = fourCharCode('F', 'x', 'B', 'k');
constexpr VstInt32 kBankChunkMagic = fourCharCode('F', 'B', 'C', 'h');

// Sizes of the fixed parts after chunkMagic and byteSize.
constexpr std::size_t kBankReserved = 128;    // currentProgram (version 2) and future
// byteSize counts what follows it, so these eight bytes are left out of it.
constexpr std::size_t kRecordPrefix = 8;      // chunkMagic, byteSize

// Far beyond any plug-in's, small enough that sizes computed from it never overflow.
constexpr std::uint32_t kMaxCount = 1u << 20;

// Makes a magic or ID readable in error messages: 0x43636E4B shows as 'CcnK', and bytes outside
// printable ASCII show as '?'.
std::string quoted(std::uint32_t code) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<unsigned char>(code >> shift);
    text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  return text + "'";
}

// Reads fields in order from a byte range; running out of bytes names the
// field that was cut off.
class FieldReader {
 public:
  // The reader borrows the bytes, so they must outlive it. Both offsets count from the start of
  // the whole buffer, which lets errors inside a nested program still give positions in the file.
  // offset must not exceed end, or remaining() would wrap round.
  FieldReader(const unsigned char* data, std::size_t end, std::size_t offset, std::string context)
      : data_(data), end_(end), offset_(offset), context_(std::move(context)) {}

  std::uint32_t u32(const char* field) {
    need(4, field);
    const std::uint32_t value = readBigEndian32(data_ + offset_);
    offset_ += 4;
    return value;
  }

  // Returns a pointer into the caller's buffer, not a copy, and moves past the field.
  const unsigned char* take(std::size_t size, const char* field) {
    need(size, field);
    const unsigned char* at = data_ + offset_;
    offset_ += size;
    return at;
  }

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return end_ - offset_; }

  [[noreturn]] void fail(const std::string& what) const { throw HostError(context_ + what); }

 private:
  void need(std::size_t size, const char* field) const {
    // Compares with what remains instead of adding size to offset_, so a huge size read from the
    // file cannot overflow the sum.
    if (remaining() < size) {
      fail("truncated: the data ends inside " + std::string(field) + " (byte " + std::to_string(offset_) + ", " +
           std::to_string(size) + " bytes needed, " + std::to_string(remaining()) + " left)");
    }
  }

  const unsigned char* data_;
  std::size_t end_;
  std::size_t offset_;
  std::string context_;
};

// A field with no zero byte is taken at its full width, so the name need not be terminated in the
// file.
std::string nameFromField(const unsigned char* field) {
  std::size_t length = 0;
  while (length < kPresetNameField && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

// Writes exactly kPresetNameField bytes whatever the name's length: short names are padded with
// zeros and long ones lose their tail.
void appendName(std::vector<unsigned char>& out, const std::string& name) {
  for (std::size_t i = 0; i < kPresetNameField; ++i) {
    // The last byte stays a terminator.
    out.push_back(i + 1 < kPresetNameField && i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  }
}

// Writes seven 32-bit fields, 28 bytes. The count is an argument because the list forms take it
// from their vectors, not from preset.count.
void appendHeader(std::vector<unsigned char>& out, VstInt32 fxMagic, const PresetFile& preset, VstInt32 count) {
  appendBigEndian32(out, static_cast<std::uint32_t>(kChunkMagic));
  appendBigEndian32(out, 0);  // byteSize, patched once the record is complete
  appendBigEndian32(out, static_cast<std::uint32_t>(fxMagic));
  appendBigEndian32(out, static_cast<std::uint32_t>(preset.formatVersion));
  appendBigEndian32(out, static_cast<std::uint32_t>(preset.fxId));
  appendBigEndian32(out, static_cast<std::uint32_t>(preset.fxVersion));
  appendBigEndian32(out, static_cast<std::uint32_t>(count));
}

// Call it once the record is complete, with the offset where the record began. A bank with a
// 10-byte chunk takes 28 + 128 + 4 + 10 = 170 bytes, so byteSize becomes 162. It goes 4 bytes in,
// just after chunkMagic.
void patchByteSize(std::vector<unsigned char>& out, std::size_t recordStart) {
  const auto byteSize = static_cast<std::uint32_t>(out.size() - recordStart - kRecordPrefix);
  std::vector<unsigned char> field;
  appendBigEndian32(field, byteSize);
  std::copy(field.begin(), field.end(), out.begin() + static_cast<std::ptrdiff_t>(recordStart + 4));
}

// Nothing is validated here. For the result to be readable by decodeRecord, the programs of a
// parameter-list bank must be parameter lists themselves and carry the bank's fxId.
void appendRecord(std::vector<unsigned char>& out, const PresetFile& preset) {
  // Not always 0: a program inside a bank starts in the middle of the buffer, and its size must be
  // patched there.
  const std::size_t start = out.size();
  switch (preset.form) {
    case PresetForm::ProgramParameters:
      appendHeader(out, kProgramParametersMagic, preset, static_cast<VstInt32>(preset.parameters.size()));
      appendName(out, preset.programName);
      for (float value : preset.parameters) appendBigEndian32(out, floatBits(value));
      break;
    case PresetForm::ProgramChunk:
      // The number of parameters or programs cannot be seen from an opaque chunk, so the chunk
      // forms write the stored count.
      appendHeader(out, kProgramChunkMagic, preset, preset.count);
      appendName(out, preset.programName);
      appendBigEndian32(out, static_cast<std::uint32_t>(preset.chunk.size()));
      out.insert(out.end(), preset.chunk.begin(), preset.chunk.end());
      break;
    case PresetForm::BankParameters:
    case PresetForm::BankChunk: {
      const bool chunked = preset.form == PresetForm::BankChunk;
      const auto count = chunked ? preset.count : static_cast<VstInt32>(preset.programs.size());
      appendHeader(out, chunked ? kBankChunkMagic : kBankParametersMagic, preset, count);
      std::vector<unsigned char> reserved(kBankReserved, 0);
      // From version 2 on, the first four reserved bytes hold the current program; in version 1
      // all 128 stay zero.
      if (preset.formatVersion >= 2) {
        std::vector<unsigned char> current;
        appendBigEndian32(current, static_cast<std::uint32_t>(preset.currentProgram));
        std::copy(current.begin(), current.end(), reserved.begin());
      }
      out.insert(out.end(), reserved.begin(), reserved.end());
      if (chunked) {
        appendBigEndian32(out, static_cast<std::uint32_t>(preset.chunk.size()));
        out.insert(out.end(), preset.chunk.begin(), preset.chunk.end());
      } else {
        for (const PresetFile& program : preset.programs) appendRecord(out, program);
      }
      break;
    }
  }
  patchByteSize(out, start);
}

// The reader serves only to throw an error with the right context.
PresetForm formOf(std::uint32_t fxMagic, const FieldReader& reader) {
  switch (static_cast<VstInt32>(fxMagic)) {
    case kProgramParametersMagic: return PresetForm::ProgramParameters;
    case kProgramChunkMagic: return PresetForm::ProgramChunk;
    case kBankParametersMagic: return PresetForm::BankParameters;
    case kBankChunkMagic: return PresetForm::BankChunk;
    default:
      reader.fail("fxMagic is " + quoted(fxMagic) + ", none of 'FxCk', 'FPCh', 'FxBk', 'FBCh'");
  }
}

// Decodes the record that starts at `offset` and must end exactly at `end`.
PresetFile decodeRecord(const unsigned char* data, std::size_t offset, std::size_t end, const std::string& context,
                        bool insideBank) {
  FieldReader reader(data, end, offset, context);
  const std::uint32_t chunkMagic = reader.u32("chunkMagic");
  if (chunkMagic != static_cast<std::uint32_t>(kChunkMagic)) {
    reader.fail("not a preset: it starts with " + quoted(chunkMagic) + " instead of 'CcnK'");
  }
  const std::uint32_t byteSize = reader.u32("byteSize");
  // byteSize has to match the remaining bytes exactly; the two tests differ just in their message.
  // In a 170-byte file 162 bytes remain after this field, so 163 is reported as truncated and 161
  // as extra data.
  if (byteSize > reader.remaining()) {
    reader.fail("truncated: byteSize says " + std::to_string(byteSize) + " bytes follow, but only " +
                std::to_string(reader.remaining()) + " do");
  }
  if (byteSize < reader.remaining()) {
    reader.fail("byteSize says " + std::to_string(byteSize) + " bytes follow, but " +
                std::to_string(reader.remaining()) + " do: more data than the preset declares");
  }

  PresetFile preset;
  preset.form = formOf(reader.u32("fxMagic"), reader);
  // This also limits the recursion to one level, since a parameter-list program holds no further
  // records.
  if (insideBank && preset.form != PresetForm::ProgramParameters) {
    reader.fail("a bank of parameter lists may hold only 'FxCk' programs, not " +
                std::string("'") + formMagic(preset.form) + "'");
  }
  const std::uint32_t formatVersion = reader.u32("version");
  if (formatVersion < 1 || formatVersion > 2) {
    reader.fail("format version " + std::to_string(formatVersion) + " is unknown (1 or 2 expected)");
  }
  preset.formatVersion = static_cast<VstInt32>(formatVersion);
  preset.fxId = static_cast<VstInt32>(reader.u32("fxID"));
  preset.fxVersion = static_cast<VstInt32>(reader.u32("fxVersion"));
  const std::uint32_t count = reader.u32(preset.isBank() ? "numPrograms" : "numParams");
  // Checked before the count is used for memory or arithmetic: at most 1 << 20, its product with 4
  // still fits in 32 bits.
  if (count > kMaxCount) {
    reader.fail(std::string(preset.isBank() ? "numPrograms" : "numParams") + " is " + std::to_string(count) +
                ", more than any plug-in has");
  }
  preset.count = static_cast<VstInt32>(count);

  if (!preset.isBank()) {
    preset.programName = nameFromField(reader.take(kPresetNameField, "prgName"));
  } else {
    const unsigned char* reserved = reader.take(kBankReserved, "the bank's reserved field");
    if (preset.formatVersion >= 2) {
      const std::uint32_t current = readBigEndian32(reserved);
      // With 16 programs, 0 to 15 pass and 16 fails. An empty bank has no valid index, so 0 is
      // accepted there as the only value. Version 1 files skip this check and keep the default
      // currentProgram.
      if (current >= count && !(count == 0 && current == 0)) {
        reader.fail("currentProgram is " + std::to_string(current) + " but the bank has " + std::to_string(count) +
                    " programs");
      }
      preset.currentProgram = static_cast<VstInt32>(current);
    }
  }

  switch (preset.form) {
    case PresetForm::ProgramParameters: {
      // Three parameters need exactly 12 bytes. Testing this before the reserve means memory is
      // set aside only for values that are present.
      if (reader.remaining() != std::size_t{count} * 4) {
        reader.fail("numParams is " + std::to_string(count) + ", which needs " + std::to_string(count * 4) +
                    " bytes of values, but " + std::to_string(reader.remaining()) + " follow");
      }
      preset.parameters.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        const float value = floatFromBits(reader.u32("a parameter value"));
        // NaN and infinities are refused; other values are kept as they are, with no check against
        // a parameter range.
        if (!std::isfinite(value)) reader.fail("parameter " + std::to_string(i) + " is not a finite number");
        preset.parameters.push_back(value);
      }
      break;
    }
    case PresetForm::ProgramChunk:
    case PresetForm::BankChunk: {
      const std::uint32_t chunkSize = reader.u32("chunkSize");
      // The size field itself has been read already, so the chunk must fill the rest of the
      // record. A size of 0 with nothing left gives an empty chunk.
      if (chunkSize != reader.remaining()) {
        reader.fail("chunkSize says " + std::to_string(chunkSize) + " bytes, but " +
                    std::to_string(reader.remaining()) + " follow");
      }
      const unsigned char* chunk = reader.take(chunkSize, "the chunk");
      preset.chunk.assign(chunk, chunk + chunkSize);
      break;
    }
    case PresetForm::BankParameters: {
      preset.programs.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        // Put in front of each error from this program, as in "program 3 of the bank: truncated".
        const std::string programContext = context + "program " + std::to_string(i) + " of the bank: ";
        // A second reader looks ahead at the size while the main one stays at the program's start,
        // because decodeRecord must be told where the record ends and reads the prefix again
        // itself. The magic is skipped here and checked there.
        FieldReader prefix(data, end, reader.offset(), programContext);
        prefix.take(4, "chunkMagic");
        const std::uint32_t programBytes = prefix.u32("byteSize");
        if (programBytes > prefix.remaining()) {
          prefix.fail("byteSize says " + std::to_string(programBytes) + " bytes follow, but only " +
                      std::to_string(prefix.remaining()) + " are left in the file");
        }
        // The first program starts at byte 156, after the 28-byte header and the 128 reserved
        // bytes. With a byteSize of 56 its contents run from 164 to 220, which is where the next
        // program starts.
        const std::size_t programEnd = prefix.offset() + programBytes;
        PresetFile program = decodeRecord(data, reader.offset(), programEnd, programContext, true);
        // A bank belongs to one plug-in, so one program with a foreign ID rejects the whole bank.
        if (program.fxId != preset.fxId) {
          prefix.fail("its fxID " + quoted(static_cast<std::uint32_t>(program.fxId)) + " differs from the bank's " +
                      quoted(static_cast<std::uint32_t>(preset.fxId)));
        }
        preset.programs.push_back(std::move(program));
        // Moves the main reader past the program just decoded, ready for the next turn.
        reader.take(programEnd - reader.offset(), "a program");
      }
      // Catches a numPrograms lower than the number of programs stored; one that is too high
      // already fails in the loop, when the bytes run out.
      if (reader.remaining() != 0) {
        reader.fail(std::to_string(reader.remaining()) + " bytes follow the last of the bank's " +
                    std::to_string(count) + " programs");
      }
      break;
    }
  }
  return preset;
}

}  // namespace

// The texts match the magics that appendRecord writes. The final "?" is reached only by a value
// outside the enum.
const char* formMagic(PresetForm form) {
  switch (form) {
    case PresetForm::ProgramParameters: return "FxCk";
    case PresetForm::ProgramChunk: return "FPCh";
    case PresetForm::BankParameters: return "FxBk";
    case PresetForm::BankChunk: return "FBCh";
  }
  return "?";
}

const char* formDescription(PresetForm form) {
  switch (form) {
    case PresetForm::ProgramParameters: return "program, parameter list";
    case PresetForm::ProgramChunk: return "program, opaque chunk";
    case PresetForm::BankParameters: return "bank, parameter lists";
    case PresetForm::BankChunk: return "bank, opaque chunk";
  }
  return "?";
}

std::vector<unsigned char> encodePreset(const PresetFile& preset) {
  std::vector<unsigned char> out;
  appendRecord(out, preset);
  return out;
}

// Tested first so that a tiny or empty input gets a plain message; from 8 bytes on, decodeRecord
// names the field that is cut off. The bytes must hold one record and nothing after it.
PresetFile decodePreset(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < kRecordPrefix) {
    throw HostError("too short to be a preset (" + std::to_string(bytes.size()) + " bytes)");
  }
  return decodeRecord(bytes.data(), 0, bytes.size(), "", false);
}

PresetFile readPresetFile(const std::string& path) {
  std::error_code error;
  // The error_code overloads report failure by value, so a path that cannot be examined ends as a
  // HostError and not as a filesystem exception.
  if (!std::filesystem::is_regular_file(path, error)) {
    throw HostError(path + (std::filesystem::exists(path, error) ? ": not a regular file" : ": no such file"));
  }
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw HostError(path + ": " + error.message());
  // The size is limited before the buffer is allocated. An empty file passes here and is refused
  // by decodePreset.
  if (size > kMaxPresetFileBytes) {
    throw HostError(path + ": " + std::to_string(size) + " bytes is larger than any preset this host reads");
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  // A read that ends early counts as failure, as when the file shrinks after its size was taken.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    throw HostError(path + ": cannot read the file");
  }
  try {
    return decodePreset(bytes);
  } catch (const HostError& bad) {
    // The decoder knows only bytes, so the path is put in front of its message here.
    throw HostError(path + ": " + bad.what());
  }
}

}  // namespace vst2host
