# kelo_library(name DIRS dir... LIBS lib...)
# One static library from the *_impl.cpp files of the given folders
# (relative to the current source folder).
function(kelo_library name)
  cmake_parse_arguments(arg "" "" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS arg_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_impl.cpp")
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # The checked builds (sanitized, fuzz) compile a library as one unit: the
  # same code in a fraction of the time, and a file-local name that two of its
  # files share fails the build at once, naming both files, whichever file is
  # new. The program users build compiles each file on its own: a file that
  # names what none of its includes bring in fails there.
  if(KELO_SANITIZE OR KELO_FUZZ)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  target_link_libraries(${name} PUBLIC ${arg_LIBS})
endfunction()

# kelo_keep_libraries_loaded(executable)
# Where the leak check runs at exit (the sanitized build), the executable
# keeps every library it loads until it ends (kelo/CMakeLists.txt says why);
# elsewhere it loads and unloads them as the program users run does.
function(kelo_keep_libraries_loaded executable)
  if(KELO_SANITIZE)
    target_link_libraries(${executable} PRIVATE kelo_keep_libraries_loaded)
  endif()
endfunction()

# kelo_tests(name DIR dir [MAIN file] LIBS lib...)
# One test program from every *_test.cpp of a tests folder, run through CTest;
# its main is the shared one unless MAIN names another.
function(kelo_tests name)
  if(NOT KELO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "DIR;MAIN" "LIBS" ${ARGN})
  if(NOT arg_MAIN)
    set(arg_MAIN ${PROJECT_SOURCE_DIR}/kelo/tests/support/test_main.cpp)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${arg_DIR}/*_test.cpp")
  add_executable(${name} ${sources} ${arg_MAIN})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} kelo_test_support GTest::gtest GTest::gmock)
  # Test files compiled in units: GoogleTest's headers and templates and the
  # headers under test are compiled once for the unit, which halves the time
  # the test programs take to build. The sanitized build makes the whole
  # program one unit, so a file-local name that two of its files share fails
  # there at once, naming both files. The normal build keeps eight to a unit:
  # a whole program as one optimised unit builds slower on two cores. GCC
  # warns of a fixture in an anonymous namespace as it would in a header,
  # which a unit's files are.
  if(KELO_SANITIZE)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  else()
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  # Line tables only: a failing test's backtrace keeps its lines, and the test
  # files compile in about half the time, most of it spent on the places of
  # variables in optimised code. The code under test is built as the program is.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  kelo_keep_libraries_loaded(${name})
  # The timeout only stops a test that hangs: it stays far above the slowest
  # test on a busy machine (the back-to-back drags take 30 s on a quiet one,
  # over 300 s at a load of 90 on 8 cores).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 1500)
  # The discovered tests would take only the first entry of a list property,
  # so their environment is set by a script ctest reads after them. No session
  # bus for tests: without one SDL's D-Bus start forks a child to launch a
  # bus, and a child forked while another thread allocates can hang in
  # AddressSanitizer's allocator (the programs the tests start inherit this).
  # GCC 12's sanitizer runtime takes a dynamic TLS block that happens to sit
  # 16 bytes into a page for a glibc 2.19 header and reads a bogus range from
  # it: the leak check at exit then crashes now and then, depending only on
  # where the heap put that block. Dynamic TLS is not ours to scan.
  # The sanitizers' options add to those ctest was started with (the options
  # scripts/test.sh sets, or report_objects=1 to look into a leak), and the
  # suppression files' paths are quoted: a clone's folder may hold a space.
  set(environment
    "ASAN_OPTIONS=path_list_append:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=path_list_append:suppressions=\"${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.txt\""
    "TSAN_OPTIONS=path_list_append:suppressions=\"${PROJECT_SOURCE_DIR}/cmake/tsan_suppressions.txt\""
    "DBUS_SESSION_BUS_ADDRESS=set:disabled:")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${script}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION [==[${environment}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
