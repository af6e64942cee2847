// The pointer arguments of one dispatcher call, each sized for what its
// opcode may write through it (the interface's text limits and structure
// sizes, exactly, so that AddressSanitizer sees one byte too many), and the
// checks that can be made on them once the call has returned.
#pragma once

#include <string>
#include <vector>

#include "aeffect.h"
#include "byte_reader.h"

namespace keldarro::reliability {

class OpcodeArguments {
 public:
  // Reads from the script whether the pointers are null and, for opcodes
  // that take a text, which text.
  OpcodeArguments(VstInt32 opcode, ByteReader& in);

  void* ptr();
  // The opcodes that take a pointer in `value` get one; the others keep the
  // script's value.
  VstIntPtr value(VstIntPtr fromScript);

  // What the plug-in did to the buffers that it must not have done, or "".
  std::string check() const;

 private:
  enum class Use {
    kNone,          // must not be touched
    kWritesText,    // a terminated text of at most `limit` characters
    kReadsText,     // the host's text: read, never written
    kWritesStruct,  // a structure of `size` bytes the plug-in fills
    kReadsStruct,   // a zeroed structure of `size` bytes: read, never written
    kPointerSlot,   // room for one pointer
  };
  struct Layout {
    Use use;
    std::size_t size;
  };
  static Layout layoutOf(VstInt32 opcode);
  static Layout valueLayoutOf(VstInt32 opcode);
  static std::vector<char> prefilled(const Layout& layout);
  static std::string checkBuffer(const Layout& layout, const std::vector<char>& before, const std::vector<char>& after,
                                 const char* which);

  VstInt32 opcode_;
  Layout layout_;
  Layout valueLayout_;
  bool nullPtr_;
  std::vector<char> buffer_, original_;
  std::vector<char> valueBuffer_, valueOriginal_;
};

}  // namespace keldarro::reliability
