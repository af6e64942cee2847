# The reliability checks of the VST 3 interfaces: the fuzz scripts (replayed
# from a fixed stream in every build, fuzzed in linux-fuzz) and the host's
# threads at once on one instance (ThreadSanitizer in linux-tsan).
add_library(keldarro_vst3_reliability STATIC vst3_fuzz_session.cpp)
target_link_libraries(keldarro_vst3_reliability PUBLIC keldarro_reliability keldarro_vst3_adapter keldarro_host)

reliability_test(reliability_vst3_fuzz_replay_tests SOURCES vst3_fuzz_replay_test.cpp)
target_link_libraries(reliability_vst3_fuzz_replay_tests PRIVATE keldarro_vst3_reliability)
reliability_test(reliability_vst3_concurrency_tests SOURCES vst3_concurrency_test.cpp LABELS threads)
target_link_libraries(reliability_vst3_concurrency_tests PRIVATE keldarro_vst3_reliability)

if(KELDARRO_FUZZ)
  add_executable(keldarro_vst3_fuzz vst3_fuzz_target.cpp)
  target_link_libraries(keldarro_vst3_fuzz PRIVATE keldarro_vst3_reliability)
  target_link_options(keldarro_vst3_fuzz PRIVATE -fsanitize=fuzzer)
  set(vst3_fuzz_work ${CMAKE_CURRENT_BINARY_DIR}/vst3-fuzz-corpus)
  file(MAKE_DIRECTORY ${vst3_fuzz_work} ${CMAKE_CURRENT_BINARY_DIR}/vst3-fuzz-artifacts)
  add_test(NAME reliability_vst3_fuzz_short
           COMMAND keldarro_vst3_fuzz -max_total_time=20 -seed=1 -max_len=4096 -timeout=20 -rss_limit_mb=2048
                   -print_final_stats=1 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/vst3-fuzz-artifacts/
                   ${vst3_fuzz_work})
  set_tests_properties(reliability_vst3_fuzz_short PROPERTIES LABELS "reliability;fuzz")
endif()

# Its own allocation functions: counts what the object takes from the heap.
keldarro_add_test(reliability_vst3_memory_tests SOURCES vst3_memory_test.cpp LIBS keldarro_vst3_adapter keldarro_host)
set_tests_properties(reliability_vst3_memory_tests PROPERTIES LABELS "reliability")
