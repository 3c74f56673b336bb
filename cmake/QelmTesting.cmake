# qelm_add_test(NAME name SOURCES ... LIBS ... [LABEL unit|e2e])
# One GoogleTest executable per unit, registered with CTest. Unit tests run
# with QELM_ROOT pointing into the test's own build folder unless the test
# sets its own.
include(GoogleTest)
find_package(GTest REQUIRED)
enable_testing()

function(qelm_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${T_NAME}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${T_LABEL}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QELM_UNATTENDED=1;QELM_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
