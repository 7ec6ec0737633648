# The native build: the pure logic under AddressSanitizer and UndefinedBehaviorSanitizer,
# its fuzz targets (clang), and the printer emulator.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_library(trellum_pure STATIC ${TRELLUM_PURE_SOURCES})
target_include_directories(trellum_pure PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(trellum_pure PUBLIC ${SANITIZE} -Wall -Wextra)
target_link_options(trellum_pure PUBLIC ${SANITIZE})

file(GLOB native_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)
add_executable(native_tests ${native_tests})
target_link_libraries(native_tests PRIVATE trellum_pure GTest::gtest GTest::gtest_main Threads::Threads)
add_test(NAME native_tests COMMAND native_tests)
set_tests_properties(native_tests PROPERTIES LABELS native)

# libFuzzer targets: tests/fuzz/fuzz_<name>.cpp, each run for a bounded time as a test.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(n ${f} NAME_WE)
    add_executable(${n} ${f} ${TRELLUM_PURE_SOURCES})
    target_include_directories(${n} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${n} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${n} PRIVATE -fsanitize=fuzzer,address,undefined)
    # A dictionary beside the target (fuzz_<name>.dict) gives it the tokens of its input's shapes.
    set(dict)
    if(EXISTS ${CMAKE_SOURCE_DIR}/tests/fuzz/${n}.dict)
      set(dict -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/${n}.dict)
    endif()
    add_test(NAME ${n} COMMAND ${n} -max_total_time=20 -rss_limit_mb=1024 ${dict})
    set_tests_properties(${n} PROPERTIES LABELS fuzz)
  endforeach()
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/emulator/CMakeLists.txt)
  add_subdirectory(emulator)
endif()

# The shipped 32-bit files (./run build makes them before the tests run).
add_test(NAME dist_check COMMAND ${CMAKE_SOURCE_DIR}/tests/dist/check-dist.sh ${CMAKE_SOURCE_DIR}/dist/win32)
set_tests_properties(dist_check PROPERTIES LABELS dist)
# One version everywhere, each program's identity, the installer, the help and the check sums.
add_test(NAME dist_release COMMAND ${CMAKE_SOURCE_DIR}/tests/dist/check-release.sh ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/dist)
set_tests_properties(dist_release PROPERTIES LABELS dist)
# VERSION alone names the version: resources built from it with another version say that one.
add_test(NAME dist_version_source COMMAND ${CMAKE_SOURCE_DIR}/tests/dist/check-version-source.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(dist_version_source PROPERTIES LABELS dist TIMEOUT 600)
# The same sources built again elsewhere give the same programs (a few minutes: a second build).
add_test(NAME dist_reproducible
         COMMAND ${CMAKE_SOURCE_DIR}/tests/dist/check-reproducible.sh ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/dist/win32)
set_tests_properties(dist_reproducible PROPERTIES LABELS "dist;slow" TIMEOUT 2400)
