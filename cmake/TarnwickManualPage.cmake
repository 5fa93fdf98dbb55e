# A module's manual page, written by tools/manual-page from the module's processor
# after each build of its bundle, into the bundle's Contents/Resources. Call it
# in the folder that defines the plug-in.
function(tarnwick_bundle_manual_page plugin module page)
    add_dependencies(${plugin}_VST3 tarnwick_manual_page)
    # The processor opens its shared objects; keep them apart from a running session's.
    add_custom_command(TARGET ${plugin}_VST3 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env TARNWICK_SHM_NAMESPACE=manual-page
                $<TARGET_FILE:tarnwick_manual_page> ${module}
                "$<TARGET_FILE_DIR:${plugin}_VST3>/../Resources/${page}"
        VERBATIM)
endfunction()
