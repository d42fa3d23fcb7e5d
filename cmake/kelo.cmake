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
  target_link_libraries(${name} PUBLIC ${arg_LIBS})
endfunction()

# kelo_tests(name DIR dir LIBS lib...)
# One test program from every *_test.cpp of a tests folder, run through CTest.
function(kelo_tests name)
  if(NOT KELO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "DIR" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${arg_DIR}/*_test.cpp")
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/kelo/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${arg_LIBS} kelo_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.txt;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan_suppressions.txt")
endfunction()
