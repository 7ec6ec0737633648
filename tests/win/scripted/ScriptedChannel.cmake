# The scripted stand-in channel library (scripted ZQAPI.dll) for Windows tests: the folder where
# it and the test programs that use it go, and how to build such a program. Include this file
# from a test folder's CMakeLists.txt; the library itself is built by this folder's CMakeLists.txt.
set(TRELLUM_SCRIPTED_BIN ${CMAKE_BINARY_DIR}/scripted-bin CACHE INTERNAL
    "folder of the scripted ZQAPI.dll and of the test programs that run against it")

# trellum_scripted_test(<name> <source>...): a GoogleTest program beside the scripted ZQAPI.dll,
# linked with its import library (so that the program code's LoadLibraryExA finds that very
# module), with ScriptedChannel.h on its include path, run by ctest.
function(trellum_scripted_test name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/win/scripted)
  target_link_libraries(${name} PRIVATE trellum scripted_zqapi gtest gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TRELLUM_SCRIPTED_BIN})
  add_test(NAME ${name} COMMAND ${name})
endfunction()
