# cmake -DOBJCOPY=<objcopy> -DREADELF=<readelf> -DBINARY=<module.so> -DDEBUG_DIR=<folder> -P split-debug.cmake
# Moves a module's debug information out of its bundle into DEBUG_DIR/<module>.so.debug,
# linked from the stripped module by name (.gnu_debuglink) and, for debuggers that look
# it up by build ID, as DEBUG_DIR/.build-id/<xx>/<rest>.debug.
get_filename_component(name "${BINARY}" NAME)
set(debug_file "${DEBUG_DIR}/${name}.debug")
file(MAKE_DIRECTORY "${DEBUG_DIR}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "split-debug: '${ARGN}' failed (${result})")
    endif()
endfunction()

run("${OBJCOPY}" --only-keep-debug "${BINARY}" "${debug_file}")
run("${OBJCOPY}" --strip-debug --strip-unneeded "--add-gnu-debuglink=${debug_file}" "${BINARY}")

set(notes "")
if(READELF)
    execute_process(COMMAND "${READELF}" --notes "${BINARY}" OUTPUT_VARIABLE notes)
endif()
# Links of this module's earlier builds would lead to the wrong build.
file(GLOB links "${DEBUG_DIR}/.build-id/*/*.debug")
foreach(link IN LISTS links)
    file(READ_SYMLINK "${link}" target)
    if(target STREQUAL debug_file)
        file(REMOVE "${link}")
    endif()
endforeach()
if(notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    file(MAKE_DIRECTORY "${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}")
    file(CREATE_LINK "${debug_file}" "${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug"
         SYMBOLIC)
endif()
