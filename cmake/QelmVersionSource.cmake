# cmake -DSOURCE_DIR=... -DVERSION=x.y.z -DOUTPUT=file.cpp -P QelmVersionSource.cmake
# Writes the definitions of qelm::version::number() and commit(): VERSION, and
# the short commit of SOURCE_DIR when SOURCE_DIR is the top of a git checkout
# (empty otherwise: a source archive, or git missing). OUTPUT is rewritten only
# when its text changes, so that an unchanged version rebuilds nothing.
set(commit "")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
    execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} rev-parse --show-toplevel
        OUTPUT_VARIABLE top RESULT_VARIABLE top_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A source archive unpacked inside some other checkout is not that checkout.
    if(top_result EQUAL 0 AND EXISTS "${top}")
        file(REAL_PATH "${top}" top)
        file(REAL_PATH "${SOURCE_DIR}" source)
        if(top STREQUAL source)
            execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} rev-parse --short HEAD
                OUTPUT_VARIABLE commit RESULT_VARIABLE commit_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(NOT commit_result EQUAL 0 OR NOT commit MATCHES "^[0-9a-f]+$")
                set(commit "")
            endif()
        endif()
    endif()
endif()

set(text "// Generated at build time by cmake/QelmVersionSource.cmake.
#include <version/buildversion.h>

namespace qelm::version {

std::string_view number() {
    return \"${VERSION}\";
}

std::string_view commit() {
    return \"${commit}\";
}

} // namespace qelm::version
")

set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
