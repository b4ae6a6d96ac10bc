# Common compile settings of every target of this project.
add_library(zarn_options INTERFACE)
target_compile_options(zarn_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false "may be used uninitialized" inside std::optional and
  # std::shared_ptr at -O2, and false overlapping copies inside std::string's
  # operator+ at -O3 ("-Wrestrict"); the sanitizer build checks real uses.
  target_compile_options(zarn_options INTERFACE -Wno-maybe-uninitialized -Wno-restrict)
endif()
if(ZARN_WERROR)
  target_compile_options(zarn_options INTERFACE -Werror)
endif()
if(ZARN_SANITIZE)
  target_compile_options(zarn_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zarn_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZARN_TSAN)
  target_compile_options(zarn_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(zarn_options INTERFACE -fsanitize=thread)
endif()
target_include_directories(zarn_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# zarn_devtools_flag(FILE...): those files of the calling folder see whether
# the developer tools are built (ZARN_DEVTOOLS 1) or left out (0). Only the
# files that choose between the two get it, so switching it rebuilds little.
function(zarn_devtools_flag)
  if(ZARN_DEVTOOLS)
    set(value 1)
  else()
    set(value 0)
  endif()
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_DEFINITIONS ZARN_DEVTOOLS=${value})
endfunction()

# zarn_module(NAME DEPS...): a static library of every .cpp in the calling folder.
function(zarn_module name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)  # a header-only module still gets a library to link
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC zarn_options ${ARGN})
endfunction()

# zarn_tests(NAME DEPS...): one test program of every *_test.cpp in the calling
# folder, each test registered with CTest.
# ZARN_TEST_FLAGS adds compile options to the test programs' own sources only:
# scripts/test builds them at -O0, which compiles them a third quicker while
# the libraries under test keep the build's optimisation.
include(GoogleTest)
set(ZARN_TEST_FLAGS "" CACHE STRING "Extra compile options of the test programs' own sources")
separate_arguments(zarn_test_flags UNIX_COMMAND "${ZARN_TEST_FLAGS}")
function(zarn_tests name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zarn_options ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${zarn_test_flags})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "ZARN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Fuzz builds (clang only): every library is instrumented for coverage; each
# fuzz target links libFuzzer's main and is run briefly as a CTest labelled "fuzz".
if(ZARN_FUZZ)
  target_compile_options(zarn_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(zarn_options INTERFACE -fsanitize=address,undefined)
  add_custom_target(zarn_fuzz_all)
endif()

# zarn_fuzz(NAME SOURCE DEPS...): a libFuzzer target run for ZARN_FUZZ_SECONDS
# (default 20) on its seed corpus folder fuzz/corpus/NAME, if present.
set(ZARN_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(zarn_fuzz name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE zarn_options ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(zarn_fuzz_all ${name})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  add_test(NAME fuzz.${name}
    COMMAND sh -c "mkdir -p '${corpus}' && if [ -d '${seeds}' ]; then cp -r '${seeds}'/. '${corpus}'/; fi && exec '$<TARGET_FILE:${name}>' -max_total_time=${ZARN_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 '${corpus}'")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
