# qelm_add_com_server(NAME name SOURCES ... [LIBS ...] [EXCLUDE_FROM_ALL])
# A component library "name.so": an in-process server whose sources use
# QELM_COM_SERVER. Only the marker and the four entry points are exported;
# everything linked in statically (this runtime included) stays private to
# the library, so each library keeps its own object counts and several
# libraries can live in one process.
function(qelm_add_com_server)
    cmake_parse_arguments(S "EXCLUDE_FROM_ALL" "NAME" "SOURCES;LIBS" ${ARGN})
    if(S_EXCLUDE_FROM_ALL)
        add_library(${S_NAME} SHARED EXCLUDE_FROM_ALL ${S_SOURCES})
    else()
        add_library(${S_NAME} SHARED ${S_SOURCES})
    endif()
    set_target_properties(${S_NAME} PROPERTIES
        PREFIX ""
        SUFFIX ".so"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${S_NAME} PRIVATE qelm::com ${S_LIBS})
    target_link_options(${S_NAME} PRIVATE "LINKER:--exclude-libs,ALL")
    # Unique symbols (statics of inline library templates) would pin the
    # library in memory for good: dlclose could never unload it.
    target_compile_options(${S_NAME} PRIVATE -fno-gnu-unique)
endfunction()
