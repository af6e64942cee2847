# How a plug-in binary of any format is linked so that it runs on a host
# machine with nothing of ours installed, and can be loaded and unloaded any
# number of times:
#
#  - Linux: libstdc++ and libgcc are linked in, so the binary needs only the
#    C library (libc, libm and the loader) and no GLIBCXX/CXXABI version a
#    host's older distribution may lack. Their symbols stay local to the
#    binary (--exclude-libs), so the only exports are those the target's own
#    version script or visibility lets out. The linked-in C++ runtime
#    allocates its exception-handling pool when the binary loads and never
#    frees it, so each unload would lose about 72 KB of the host's memory;
#    hosts that rescan load and unload plug-ins many times. Once loaded, the
#    binary therefore stays loaded (-z nodelete): a later load finds it
#    there and costs nothing.
#  - Windows: the C++ runtime, libgcc and MinGW's C runtime extras are
#    linked in, as for every program of the build (compiler-flags.cmake), so
#    a DLL imports from system DLLs only; release DLLs are stripped of the
#    debugging sections those static libraries carry. The linked-in C++
#    runtime allocates its exception-handling pool at load as on Linux; the
#    DLL entry this function adds (plugin/dll_main.cpp) gives it back when
#    the DLL is unloaded, so a load and unload cycle costs nothing, and the
#    formats' own sources define no DllMain.
#    The runtime comes from the cross compiler's win32 thread model rather
#    than the posix one the rest of the build uses. The posix runtime brings
#    winpthreads along, which takes a thread-local-storage index the first
#    time any pthread call runs and never gives it back: on 32-bit x86 that
#    happens at every load, because the DWARF unwinder's frame registration
#    in crtbegin.o goes through pthread_once, so each load and unload of the
#    DLL costs the host process one of its 1088 TLS indices until a load
#    fails. The win32 thread model's runtime uses Win32 primitives that need
#    no index. The objects are compiled exactly as before (same compiler,
#    same headers, same flags); only the runtime they link against changes.
#    -no-pthread keeps winpthreads out altogether: code of ours that needed
#    it (std::mutex, std::thread) would fail to link here instead of
#    leaking in a host.
#
# Usage: keldarro_self_contained_binary(<MODULE or SHARED library target>)

if(WIN32)
  # The runtime of the win32 thread model lives beside the posix one; the
  # driver of the same triplet and version says where.
  find_program(KELDARRO_WIN32_THREADS_GCC ${KELDARRO_MINGW_TRIPLET}-gcc-win32)
  if(NOT KELDARRO_WIN32_THREADS_GCC)
    message(FATAL_ERROR "${KELDARRO_MINGW_TRIPLET}-gcc-win32 not found (scripts/install-deps installs it)")
  endif()
  execute_process(COMMAND ${KELDARRO_WIN32_THREADS_GCC} -print-libgcc-file-name
                  OUTPUT_VARIABLE keldarro_win32_threads_libgcc
                  OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  get_filename_component(KELDARRO_WIN32_THREADS_RUNTIME_DIR ${keldarro_win32_threads_libgcc} DIRECTORY)
  # Debian's drivers report their version with the thread model appended
  # ("12-posix", "12-win32"); the rest must match.
  foreach(driver posix:${CMAKE_CXX_COMPILER} win32:${KELDARRO_WIN32_THREADS_GCC})
    string(REGEX REPLACE "^[a-z0-9]+:" "" path ${driver})
    execute_process(COMMAND ${path} -dumpfullversion
                    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "-(posix|win32)$" "" version "${version}")
    list(APPEND keldarro_runtime_versions "${version}")
  endforeach()
  list(REMOVE_DUPLICATES keldarro_runtime_versions)
  list(LENGTH keldarro_runtime_versions keldarro_runtime_version_count)
  if(NOT keldarro_runtime_version_count EQUAL 1)
    message(FATAL_ERROR "the win32 thread model's compiler and the build's are different versions "
                        "(${keldarro_runtime_versions}); the DLLs need the runtime of the compiler that built them")
  endif()
endif()

function(keldarro_self_contained_binary target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(MODULE|SHARED)_LIBRARY$")
    message(FATAL_ERROR "keldarro_self_contained_binary: ${target} is a ${type}, not a plug-in binary")
  endif()
  if(WIN32)
    # The DLL's entry for load and unload, the same in every format's DLL.
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/plugin/dll_main.cpp)
    # -B puts that directory's crtbegin.o, crtend.o, libstdc++, libgcc and
    # libgcc_eh ahead of the posix model's.
    target_link_options(${target} PRIVATE
      -B${KELDARRO_WIN32_THREADS_RUNTIME_DIR}/ -no-pthread
      -static-libgcc -static-libstdc++ -static
      $<$<CONFIG:Release>:-s>)
  else()
    target_link_options(${target} PRIVATE
      -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL -Wl,-z,nodelete)
  endif()
endfunction()
