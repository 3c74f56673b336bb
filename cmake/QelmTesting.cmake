# qelm_add_test(NAME name SOURCES ... LIBS ... [LABEL unit|e2e] [FIXTURE name] [ENVIRONMENT VAR=VALUE ...])
# One GoogleTest executable per unit, registered with CTest. Every test runs
# offscreen and unattended, and finds the build tree in QELM_BUILD_DIR; each
# test sets its own QELM_ROOT. Every test program is part of `all`; the target
# unit_tests builds the unit tests (and what they depend on) and nothing else.
include(GoogleTest)
find_package(GTest REQUIRED)
enable_testing()

add_custom_target(unit_tests)

# The headers every test program includes, compiled once: the test programs
# reuse this program's precompiled header, which the compiler takes only where
# the code-generation flags match. Qt's targets ask for -fPIC, so every test
# program is compiled with it (last on the line, it wins over -fPIE). Tests
# keep line tables only: their stacks keep file:line, and nobody steps
# through gtest's macros.
set(QELM_TEST_COMPILE_OPTIONS -g1 -fPIC)
add_executable(qelm_test_pch ${CMAKE_CURRENT_LIST_DIR}/testpch.cpp)
target_link_libraries(qelm_test_pch PRIVATE GTest::gtest GTest::gtest_main)
target_compile_options(qelm_test_pch PRIVATE ${QELM_TEST_COMPILE_OPTIONS})
target_precompile_headers(qelm_test_pch PRIVATE
    <gtest/gtest.h>
    <algorithm>
    <chrono>
    <filesystem>
    <fstream>
    <functional>
    <map>
    <memory>
    <optional>
    <sstream>
    <string>
    <thread>
    <vector>)

# The user's own menu and settings stay untouched: XDG folders of the build tree.
set(QELM_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QELM_UNATTENDED=1;QELM_BUILD_DIR=${CMAKE_BINARY_DIR};XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config")

# Qt WebEngine's own Chromium deletes some objects through a pointer of another
# size, which AddressSanitizer stops every process that shows a web page for
# (new-delete-type-mismatch, in frames of libQt6WebEngineCore only). The
# end-to-end tests run such processes, so that check is off in them; in the
# project's code -Wdelete-non-virtual-dtor catches the usual cause at compile time.
set(QELM_E2E_ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")

# Sets the environment of the discovered tests of a target (LABEL: theirs). A
# list handed to gtest_discover_tests' PROPERTIES keeps only its first element,
# so the environment is set by a script that runs after discovery instead.
function(qelm_set_test_environment target label)
    set(environment ${QELM_TEST_ENVIRONMENT} ${ARGN})
    set(modification "")
    if(label STREQUAL "e2e")
        set(modification ${QELM_E2E_ENVIRONMENT_MODIFICATION})
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
    file(WRITE ${script} "if(${target}_TESTS)
    set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"${environment}\"
                         ENVIRONMENT_MODIFICATION \"${modification}\")
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

function(qelm_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL;FIXTURE" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_LABEL STREQUAL "unit")
        add_dependencies(unit_tests ${T_NAME})
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qelm::testsupport GTest::gtest GTest::gtest_main)
    target_compile_options(${T_NAME} PRIVATE ${QELM_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${T_NAME} REUSE_FROM qelm_test_pch)
    set(properties LABELS ${T_LABEL})
    if(T_FIXTURE)
        list(APPEND properties FIXTURES_REQUIRED ${T_FIXTURE})
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${T_NAME}_TESTS
        PROPERTIES ${properties})
    qelm_set_test_environment(${T_NAME} ${T_LABEL} ${T_ENVIRONMENT})
endfunction()
