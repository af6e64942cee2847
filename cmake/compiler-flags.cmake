# Flags every target shares. The signal arithmetic must round every
# intermediate to double exactly as written, on every build: no contraction
# into fused multiply-adds, no fast-math reassociation, and on 32-bit x86 the
# SSE2 unit instead of the x87 stack with its excess precision.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|i[3-6]86)$")
  # Hosts built with other compilers may call in with only 4-byte stack
  # alignment; realign so SSE spills never fault.
  add_compile_options(-msse2 -mfpmath=sse -mstackrealign)
endif()

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
endif()

# The signal path (engine and its math) is worth the extra inlining and
# unrolling of -O3 in release builds; every operation and its rounding stay
# as written. Position-independent code would otherwise keep each of its
# functions from being inlined into its callers in case a library loaded
# first replaced it; the plug-in exports its entry points alone, so nothing
# can.
function(keldarro_signal_path_optimisation target)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O3 -fno-semantic-interposition)
  endif()
endfunction()

if(KELDARRO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Programs and DLLs must run without MinGW's runtime DLLs beside them.
  add_link_options(-static-libgcc -static-libstdc++ -static)
  # The Windows compilers do not realign the stack to 32 bytes, yet may move
  # 256-bit values to and from it with aligned instructions (the AVX code
  # path); the assembler writes every such move as its unaligned form, which
  # is as fast on aligned data.
  add_compile_options(-Wa,-muse-unaligned-vector-move)
endif()
