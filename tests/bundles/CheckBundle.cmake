# cmake -DREADELF=<readelf> -DNM=<nm> -DBINARY=<module.so> -P CheckBundle.cmake
# A deliverable module as a host receives it: no debug information inside (only a
# link to the file that holds it), and no exports beyond the VST3 entry points.
execute_process(COMMAND "${READELF}" --section-headers --wide "${BINARY}"
    OUTPUT_VARIABLE sections RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read ${BINARY}")
endif()
if(sections MATCHES "\\.debug_")
    message(FATAL_ERROR "${BINARY} carries debug information")
endif()
if(NOT sections MATCHES "\\.gnu_debuglink")
    message(FATAL_ERROR "${BINARY} has no link to its debug information")
endif()

execute_process(COMMAND "${NM}" --dynamic --defined-only --format=just-symbols "${BINARY}"
    OUTPUT_VARIABLE exports)
string(REGEX REPLACE "\n$" "" exports "${exports}")
string(REPLACE "\n" ";" exports "${exports}")
list(SORT exports)
if(NOT exports STREQUAL "GetPluginFactory;ModuleEntry;ModuleExit")
    message(FATAL_ERROR "${BINARY} exports ${exports}")
endif()
