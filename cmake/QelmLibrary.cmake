# qelm_add_library(NAME name SOURCES ... [INCLUDE dir ...] [PRIVATE_INCLUDE dir ...]
#                  [PUBLIC lib ...] [PRIVATE lib ...] [PRECOMPILED header ...])
# A project library: the static library qelm_<name>, which the rest of the tree
# names qelm::<name> (a misspelt qelm:: name is a configure error, a misspelt
# plain name only a link error). Its headers are in include/ unless INCLUDE
# names other folders; PRIVATE_INCLUDE folders are seen by its own sources only.
# PRECOMPILED headers (Qt's widget and web view headers, say) are parsed once
# for all its sources instead of once for each.
function(qelm_add_library)
    cmake_parse_arguments(L "" "NAME" "SOURCES;INCLUDE;PRIVATE_INCLUDE;PUBLIC;PRIVATE;PRECOMPILED" ${ARGN})
    if(NOT L_NAME OR NOT L_SOURCES OR L_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "qelm_add_library: NAME and SOURCES are required (left over: ${L_UNPARSED_ARGUMENTS})")
    endif()
    if(NOT L_INCLUDE)
        set(L_INCLUDE include)
    endif()
    set(target qelm_${L_NAME})
    add_library(${target} STATIC ${L_SOURCES})
    add_library(qelm::${L_NAME} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${L_INCLUDE})
    if(L_PRIVATE_INCLUDE)
        target_include_directories(${target} PRIVATE ${L_PRIVATE_INCLUDE})
    endif()
    target_link_libraries(${target} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
    if(L_PRECOMPILED)
        target_precompile_headers(${target} PRIVATE ${L_PRECOMPILED})
    endif()
endfunction()
