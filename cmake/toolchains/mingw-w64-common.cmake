# What both MinGW-w64 cross builds share; the including file sets
# CMAKE_SYSTEM_PROCESSOR and KELDARRO_MINGW_TRIPLET first.
set(CMAKE_SYSTEM_NAME Windows)

# Programs and tests build with the posix thread model (std::thread and
# std::mutex); the plug-in DLLs link the win32 model's runtime instead
# (cmake/self-contained-binary.cmake).
set(CMAKE_C_COMPILER   ${KELDARRO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELDARRO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${KELDARRO_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP      ${KELDARRO_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${KELDARRO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests of the Windows builds run under Wine, whose launcher picks the 32-bit
# or 64-bit loader from the program itself.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine-run)
