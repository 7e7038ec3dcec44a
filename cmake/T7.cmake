# Project-wide helpers: one call declares a library, a test or a benchmark.

set(T7_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-missing-field-initializers $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

# clang 14's UBSan "function" check cannot compile coroutines ("Cannot represent a
# difference across sections"), so the fuzz build, which reaches Engine/Async, leaves it out.
if(T7_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(T7_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# t7_add_library(name SOURCES ... [DEPS ...])
# A static library whose headers are included by their path from the project root.
function(t7_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${T7_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# t7_add_test(name SOURCES ... [DEPS ...] [LABELS ...])
# A GoogleTest program registered with CTest, one CTest entry per test case.
include(GoogleTest)
function(t7_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  # Said here rather than left to the generator, whose message does not name the test.
  foreach(src IN LISTS A_SOURCES)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src} AND NOT EXISTS ${src})
      message(FATAL_ERROR "${name}: source ${src} does not exist (in ${CMAKE_CURRENT_SOURCE_DIR})")
    endif()
  endforeach()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${T7_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} t7_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  set(_props ENVIRONMENT "T7_BIN_DIR=${PROJECT_BINARY_DIR};T7_SOURCE_DIR=${PROJECT_SOURCE_DIR};T7_LUA_STACK_CHECKS=1")
  if(A_LABELS)
    list(APPEND _props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${_props})
endfunction()

# t7_add_bench(name SOURCES ... [DEPS ...])
function(t7_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${T7_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

# t7_add_fuzz(name SOURCES ... [DEPS ...]) — libFuzzer, clang only.
function(t7_add_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${name})
endfunction()

# t7_module(name [DEPS ...] [LUA_DEPS ...])
# The library of one subsystem folder: every .cpp in it, except the Lua wrappers
# (*_lua.cpp), which form `name_lua` so that the plain service never depends on Lua.
function(t7_module name)
  cmake_parse_arguments(A "" "" "DEPS;LUA_DEPS" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_plain)
  set(_lua)
  foreach(f IN LISTS _all)
    if(f MATCHES "_lua\\.cpp$")
      list(APPEND _lua ${f})
    else()
      list(APPEND _plain ${f})
    endif()
  endforeach()
  if(NOT _plain)
    # A module still being written (headers only so far).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  t7_add_library(${name} SOURCES ${_plain} DEPS ${A_DEPS})
  if(_lua)
    # An object library: its files register their bindings from static initialisers,
    # which a static archive would drop as unreferenced. Link it directly where the
    # bindings are wanted (t7, Lua tests).
    add_library(${name}_lua OBJECT ${_lua})
    target_include_directories(${name}_lua PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_compile_options(${name}_lua PRIVATE ${T7_WARNINGS})
    target_link_libraries(${name}_lua PUBLIC ${name} t7_engine_lua ${A_LUA_DEPS})
    set_property(GLOBAL APPEND PROPERTY T7_LUA_LIBS ${name}_lua)
  endif()
endfunction()
