# virelm_add_tests(<prefix> LIBS <libs...>)
# Every *_test.cpp in the calling folder becomes one test program, linked with gtest_main
# and the given libraries, and registered with CTest. Helpers of every test folder (tests/support)
# are on the include path. CTest names are the GoogleTest names as they stand (parameterised
# cases carry their generated names, never the printed parameter).
function(virelm_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER helpers EXCLUDE REGEX "_test\\.cpp$")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src} ${helpers})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                          Threads::Threads)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/support)
    gtest_discover_tests(${target} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
  endforeach()
endfunction()

# ThreadSanitizer builds of chosen test programs.
# Our libraries that a program links are compiled a second time with -fsanitize=thread into
# <library>_tsan (shared ones land in tests-bin, beside the test programs, not in the program
# folder); outside libraries (Qt, Qwt, FFTW, GoogleTest) stay as they are. The copy of test
# program <t> is <t>_tsan; its CTest names end in "_tsan", carry the label "tsan" and run with
# halt_on_error, so any report fails the test. (Only TSAN_OPTIONS goes into the tests'
# ENVIRONMENT: gtest_discover_tests of CMake 3.25 splits a list there; the Qt tests choose the
# offscreen platform themselves.) Qt is not instrumented: tests/tsan.supp names
# only its event-queue hand-off.
# -O1 -g1: quick to compile, exact lines in reports. -Wno-tsan: the shared-memory export's
# fences order accesses to a segment that reader and writer map at different addresses, which
# ThreadSanitizer does not relate anyway.
set(VIRELM_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -O1 -g1 -Wno-tsan)
set(VIRELM_TSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/tsan.supp)
set(VIRELM_TSAN_OPTIONS "suppressions=${VIRELM_TSAN_SUPPRESSIONS}:halt_on_error=1:second_deadlock_stack=1")

# Maps one item of a link list to its instrumented copy (made on first use) when it names a
# library built here; other items come back unchanged.
function(_virelm_tsan_map item out)
  set(result "${item}")
  if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
    _virelm_tsan_map("${CMAKE_MATCH_1}" inner)
    set(result "$<LINK_ONLY:${inner}>")
  elseif(TARGET "${item}")
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    if(NOT imported AND type MATCHES "^(STATIC|SHARED)_LIBRARY$")
      virelm_tsan_library(${item})
      set(result ${item}_tsan)
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(_virelm_tsan_map_list in out)
  set(result)
  foreach(item IN LISTS in)
    _virelm_tsan_map("${item}" mapped)
    list(APPEND result "${mapped}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Sources, include folders, definitions, options and target properties of <from> onto <to>.
function(_virelm_tsan_copy_build from to)
  get_target_property(dir ${from} SOURCE_DIR)
  get_target_property(sources ${from} SOURCES)
  set(absolute)
  foreach(src IN LISTS sources)
    if(IS_ABSOLUTE "${src}" OR src MATCHES "^\\$<")
      list(APPEND absolute "${src}")
    else()
      list(APPEND absolute "${dir}/${src}")
    endif()
  endforeach()
  target_sources(${to} PRIVATE ${absolute})
  foreach(prop INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
               INTERFACE_COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS CXX_VISIBILITY_PRESET
               C_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN POSITION_INDEPENDENT_CODE
               LINKER_LANGUAGE AUTOMOC AUTOUIC AUTORCC)
    get_target_property(value ${from} ${prop})
    if(NOT value STREQUAL "value-NOTFOUND")
      set_property(TARGET ${to} PROPERTY ${prop} "${value}")
    endif()
  endforeach()
  get_target_property(links ${from} LINK_LIBRARIES)
  if(links)
    _virelm_tsan_map_list("${links}" mapped)
    set_property(TARGET ${to} PROPERTY LINK_LIBRARIES "${mapped}")
  endif()
  get_target_property(deps ${from} MANUALLY_ADDED_DEPENDENCIES)
  if(deps)
    add_dependencies(${to} ${deps})
  endif()
  target_compile_options(${to} PRIVATE ${VIRELM_TSAN_FLAGS})
  target_link_options(${to} PRIVATE -fsanitize=thread)
endfunction()

# virelm_tsan_library(<library>): the instrumented copy <library>_tsan.
function(virelm_tsan_library lib)
  if(TARGET ${lib}_tsan)
    return()
  endif()
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    add_library(${lib}_tsan SHARED)
    set_target_properties(${lib}_tsan PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  else()
    add_library(${lib}_tsan STATIC)
  endif()
  _virelm_tsan_copy_build(${lib} ${lib}_tsan)
  get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
  if(links)
    _virelm_tsan_map_list("${links}" mapped)
    set_property(TARGET ${lib}_tsan PROPERTY INTERFACE_LINK_LIBRARIES "${mapped}")
  endif()
  # Whatever links the copy is instrumented too (static libraries are compiled into it).
  target_compile_options(${lib}_tsan INTERFACE ${VIRELM_TSAN_FLAGS})
  target_link_options(${lib}_tsan INTERFACE -fsanitize=thread)
endfunction()

# virelm_add_tsan_tests(<test program target>...): instrumented copies of test programs made
# by virelm_add_tests, registered with CTest. Call after the programs are fully set up
# (definitions, dependencies), e.g. at the end of tests/CMakeLists.txt.
function(virelm_add_tsan_tests)
  # ThreadSanitizer and AddressSanitizer exclude each other: an ASan build has no _tsan copies.
  if(VIRELM_ASAN)
    return()
  endif()
  foreach(test ${ARGN})
    if(NOT TARGET ${test})
      message(FATAL_ERROR "virelm_add_tsan_tests: no test program ${test}")
    endif()
    add_executable(${test}_tsan)
    _virelm_tsan_copy_build(${test} ${test}_tsan)
    # The same options when the program is started by hand.
    target_sources(${test}_tsan PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TsanOptions.cpp)
    target_compile_definitions(${test}_tsan PRIVATE VIRELM_TSAN_OPTIONS="${VIRELM_TSAN_OPTIONS}")
    set_target_properties(${test}_tsan PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    gtest_discover_tests(${test}_tsan TEST_SUFFIX _tsan NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS tsan TIMEOUT 600 ENVIRONMENT "TSAN_OPTIONS=${VIRELM_TSAN_OPTIONS}")
  endforeach()
endfunction()
