# The Windows build: program, libraries, stand-in DLL and the tests that run under Wine.
enable_language(RC)

# Where the program and its DLLs go: dist/win32 for the shipped build, the build tree for test builds.
set(TRELLUM_DIST ${CMAKE_BINARY_DIR}/dist CACHE PATH "output folder of the program and its DLLs")
option(TRELLUM_TESTS "build the Windows tests" ON)
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0600 STRICT NOMINMAX)
# Sources are UTF-8, and so is the program's text: narrow literals stay UTF-8, and the Win32
# boundary (platform/) converts to UTF-16 for the W functions.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8> $<$<COMPILE_LANGUAGE:CXX>:-Wall>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wextra>)
# No MinGW runtime DLL at run time.
add_link_options(-static -static-libgcc -static-libstdc++)
# The same sources give the same files, whoever builds them where: no time stamp in the PE
# header, and the folders of the sources and of the build are left out of what the compiler
# writes (debug information, file names of assertions). The debug files then match too, and with
# them the check sum that each shipped file's debug link carries.
add_link_options(-Wl,--no-insert-timestamp)
foreach(lang C CXX)
  add_compile_options($<$<COMPILE_LANGUAGE:${lang}>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>
                      $<$<COMPILE_LANGUAGE:${lang}>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>)
endforeach()
# The oldest Windows the program supports is Windows 7 SP1 (6.1): the headers above stop at its
# functions, the PE header says so to the loader, and res/Trellum.manifest.in names it. A function
# of a later Windows is looked up at run time.
add_link_options(-Wl,--major-os-version,6 -Wl,--minor-os-version,1
                 -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,1)

# Shipped files carry no debug information; it is kept in the build tree, under debug/, for
# crash analysis, and each file names its debug file (a GNU debug link).
# On by default for the shipped build (the one without tests).
if(TRELLUM_TESTS)
  set(split_debug_default OFF)
else()
  set(split_debug_default ON)
endif()
option(TRELLUM_SPLIT_DEBUG "strip the program and its DLLs, keeping their debug information in debug/"
       ${split_debug_default})
# The shipped programs are optimised for size: their time goes to the printer, the channel
# library and the window system, not to their own code, and -O2's inlining (of the trace's text
# building above all) made them about 70 and 95 KB larger. The test builds keep -O2.
option(TRELLUM_OPTIMIZE_SIZE "compile for size (-Os)" ${split_debug_default})
if(TRELLUM_OPTIMIZE_SIZE)
  add_compile_options(-Os)
endif()
function(trellum_split_debug target)
  if(NOT TRELLUM_SPLIT_DEBUG)
    return()
  endif()
  set(debug_file ${CMAKE_BINARY_DIR}/debug/$<TARGET_FILE_NAME:${target}>.debug)
  # objcopy stamps the PE header it writes with the time of day unless SOURCE_DATE_EPOCH names
  # one: 0, as the link left it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debug
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# Every Windows test runs through Wine with the project's prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-exec)


function(trellum_folder_library name folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/(main|TerminateHandler)\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

trellum_folder_library(trellum_platform platform)
trellum_folder_library(trellum_settings settings)
trellum_folder_library(trellum_printer printer)
trellum_folder_library(trellum_ui ui)
trellum_folder_library(trellum_app app)
target_link_libraries(trellum_platform PUBLIC comctl32 user32 gdi32 advapi32 kernel32 shlwapi ole32)
# The list's accessible object (ui/) is handed out through Active Accessibility.
target_link_libraries(trellum_ui PUBLIC oleacc oleaut32 ole32)
# The layers depend one way: platform <- settings <- printer <- ui <- app.
target_link_libraries(trellum_settings PUBLIC trellum_platform)
target_link_libraries(trellum_printer PUBLIC trellum_settings)
target_link_libraries(trellum_ui PUBLIC trellum_printer)
target_link_libraries(trellum_app PUBLIC trellum_ui)

# The whole system as one link item for the program and the tests.
add_library(trellum INTERFACE)
target_link_libraries(trellum INTERFACE trellum_app)

# The program.
# The resource script; test programs that load dialogs or strings add it to their sources too.
# Each program has its own (its identity and manifest); both include res/Strings.rc.
set(TRELLUM_RC ${CMAKE_SOURCE_DIR}/res/Trellum.rc)
set(TRELLUM_CMD_RC ${CMAKE_SOURCE_DIR}/res/TrellumCmd.rc)
# windres reports no dependencies: the files the scripts take in are named here.
file(GLOB trellum_rc_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*.bmp ${CMAKE_SOURCE_DIR}/res/*.ico
     ${CMAKE_SOURCE_DIR}/res/*.h ${CMAKE_SOURCE_DIR}/res/Strings.rc ${CMAKE_SOURCE_DIR}/res/VersionInfo.rc)
list(APPEND trellum_rc_inputs ${CMAKE_BINARY_DIR}/generated/TrellumVersion.h)
# Each manifest names the program's version too, made from VERSION like the version resource;
# the resource scripts find them in generated/ (an include folder).
foreach(manifest Trellum TrellumCmd)
  configure_file(${CMAKE_SOURCE_DIR}/res/${manifest}.manifest.in ${CMAKE_BINARY_DIR}/generated/${manifest}.manifest
                 @ONLY)
  list(APPEND trellum_rc_inputs ${CMAKE_BINARY_DIR}/generated/${manifest}.manifest)
endforeach()
set_source_files_properties(${TRELLUM_RC} ${TRELLUM_CMD_RC} PROPERTIES OBJECT_DEPENDS "${trellum_rc_inputs}")
# The programs' own reaction to std::terminate, in place of the runtime's: an object of the
# program itself (from a library the linker would take the runtime's first).
add_library(trellum_terminate OBJECT ${CMAKE_SOURCE_DIR}/platform/TerminateHandler.cpp)
add_executable(Trellum WIN32 ${CMAKE_SOURCE_DIR}/app/main.cpp ${TRELLUM_RC})
target_link_libraries(Trellum PRIVATE trellum trellum_terminate)
set_target_properties(Trellum PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TRELLUM_DIST})
trellum_split_debug(Trellum)

# The console program for administrators and scripts, on the same code and strings: cmd/ runs one
# printer; fleet/ above it runs many, each as a child process of the program, and holds its
# entry point.
trellum_folder_library(trellum_cmd cmd)
target_link_libraries(trellum_cmd PUBLIC trellum)
trellum_folder_library(trellum_fleet fleet)
# winspool: the machine's printer list for a fleet of /ALL.
target_link_libraries(trellum_fleet PUBLIC trellum_cmd winspool)
add_executable(TrellumCmd ${CMAKE_SOURCE_DIR}/fleet/main.cpp ${TRELLUM_CMD_RC})
target_link_libraries(TrellumCmd PRIVATE trellum_fleet trellum_terminate)
set_target_properties(TrellumCmd PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TRELLUM_DIST})
trellum_split_debug(TrellumCmd)

# The help beside the programs: docs/help compiled into Trellum.chm (chmcmd, of Debian's fp-utils).
find_program(TRELLUM_CHMCMD chmcmd REQUIRED)
file(GLOB trellum_help_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/help/*)
add_custom_command(OUTPUT ${TRELLUM_DIST}/Trellum.chm
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-help.sh ${CMAKE_SOURCE_DIR}/docs/help
          ${CMAKE_SOURCE_DIR}/res/resource.h ${TRELLUM_DIST}/Trellum.chm
  DEPENDS ${trellum_help_sources} ${CMAKE_SOURCE_DIR}/res/resource.h ${CMAKE_SOURCE_DIR}/scripts/make-help.sh
  VERBATIM)
add_custom_target(TrellumHelp ALL DEPENDS ${TRELLUM_DIST}/Trellum.chm)

# The installer of the shipped build, where the build names a folder for it (./run build: dist/).
set(TRELLUM_PACKAGE_DIR "" CACHE PATH "folder of the installer package; none is made when empty")
if(TRELLUM_PACKAGE_DIR)
  find_program(TRELLUM_WIXL wixl REQUIRED)
  set(msi ${TRELLUM_PACKAGE_DIR}/Trellum-${TRELLUM_VERSION}.msi)
  add_custom_command(OUTPUT ${msi}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-msi.sh ${TRELLUM_DIST} ${TRELLUM_VERSION} ${TRELLUM_COMPANY}
            ${TRELLUM_PRODUCT} ${msi}
    DEPENDS Trellum TrellumCmd ${TRELLUM_DIST}/Trellum.chm ${CMAKE_SOURCE_DIR}/installer/Trellum.wxs
            ${CMAKE_SOURCE_DIR}/scripts/make-msi.sh
    VERBATIM)
  add_custom_target(TrellumInstaller ALL DEPENDS ${msi})
endif()

# The channel library stand-in and the other Windows-side folders with their own build files.
foreach(dir zqapi emulator driver)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endif()
endforeach()

if(NOT TRELLUM_TESTS)
  return()
endif()

# GoogleTest from Debian's sources, built for Windows.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Windows tests: one folder each under tests/win, each with its own CMakeLists.txt. Their narrow
# literals are Shift-JIS (code page 932): the bytes that profile files and the printer hold, and
# what the ANSI functions give on a Japanese system. A test writes u8"..." for the program's own
# text (UTF-8).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=CP932>)
# The Windows tests of a Wine session share its one Wine server: its registry (the user settings
# key), its named objects (the table of running copies) and its foreground window. ctest -j
# therefore gives every test a Wine session of its own while it runs (the resource "wine", of
# which ./run makes one per job: scripts/wine-session.sh), unless its folder says that its tests
# use none of that (set(TRELLUM_TESTS_SHARE_NOTHING ON) before add_test): a new test is safe
# without a word. ctest without ./run's list of sessions runs them one at a time only with -j 1.
function(add_test)
  _add_test(${ARGV})
  if(ARGV0 STREQUAL "NAME" AND NOT TRELLUM_TESTS_SHARE_NOTHING)
    set_tests_properties(${ARGV1} PROPERTIES RESOURCE_GROUPS "wine:1")
  endif()
endfunction()
file(GLOB test_dirs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*/CMakeLists.txt)
foreach(f ${test_dirs})
  get_filename_component(d ${f} DIRECTORY)
  get_filename_component(n ${d} NAME)
  add_subdirectory(${d} ${CMAKE_BINARY_DIR}/tests/${n})
endforeach()
