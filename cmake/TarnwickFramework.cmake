# JUCE's modules are interface libraries whose sources compile into every target
# that links them: four plug-ins, the test host and every test would each build
# the framework again. Instead, the sources are taken off the module targets and
# compiled once into a few static libraries; the module targets keep only their
# include paths, definitions and system libraries.

# Settings every translation unit that sees a JUCE header must agree on.
set(TARNWICK_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0)

set(TARNWICK_JUCE_MODULES
    juce_core juce_audio_basics juce_events juce_data_structures juce_graphics
    juce_gui_basics juce_gui_extra juce_audio_formats juce_audio_processors juce_dsp)

foreach(module IN LISTS TARNWICK_JUCE_MODULES)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    set_property(GLOBAL PROPERTY TARNWICK_SOURCES_${module} "${sources}")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()

# tarnwick_add_framework(<name> MODULES <module>... [LINK <lib>...] [DEFINITIONS <def>...])
# Compiles the named modules' sources into <name>; links the module targets
# publicly (safe now that they carry no sources) so consumers see the headers.
function(tarnwick_add_framework name)
    cmake_parse_arguments(ARG "" "" "MODULES;LINK;DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    foreach(module IN LISTS ARG_MODULES)
        get_property(sources GLOBAL PROPERTY TARNWICK_SOURCES_${module})
        target_sources(${name} PRIVATE ${sources})
        target_link_libraries(${name} PUBLIC juce::${module})
    endforeach()
    target_link_libraries(${name} PUBLIC ${ARG_LINK} juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PUBLIC ${TARNWICK_JUCE_DEFINITIONS} ${ARG_DEFINITIONS})
    # Third-party sources: their warnings are not ours to fix.
    target_compile_options(${name} PRIVATE -w)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# This JUCE is built without its bundled codecs; it uses the system's.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# What the level bus needs: no GUI, no message loop.
tarnwick_add_framework(tarnwick_juce_core MODULES juce_core juce_audio_basics LINK ZLIB::ZLIB)

if(NOT TARNWICK_BUS_ONLY)
    set(gui_modules juce_events juce_data_structures juce_graphics juce_gui_basics
        juce_gui_extra juce_audio_formats juce_audio_processors juce_dsp)
    # The plug-ins and everything that links their code.
    tarnwick_add_framework(tarnwick_juce MODULES ${gui_modules}
        LINK tarnwick_juce_core PNG::PNG JPEG::JPEG)
    # The test host: the same modules with VST3 hosting compiled in.
    tarnwick_add_framework(tarnwick_juce_host MODULES ${gui_modules}
        LINK tarnwick_juce_core PNG::PNG JPEG::JPEG DEFINITIONS JUCE_PLUGINHOST_VST3=1)
endif()

# Our own targets: strict warnings, hidden symbols.
function(tarnwick_target name)
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    target_compile_features(${name} PUBLIC cxx_std_20)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# tarnwick_add_vst3(<target> [DELIVERABLE] PRODUCT_NAME <bundle name> PLUGIN_NAME <name>
#                   PLUGIN_CODE <code>)
# One VST3 module of the suite, on the shared framework libraries. Every module
# exports only its VST3 entry points: the suite's modules reuse class names
# with different layouts and a host loads them into one process.
# Its bundle carries no debug information (see cmake/split-debug.cmake). A
# DELIVERABLE one is built by the target vst3-bundles, installed by
# scripts/install.sh (the install component vst3), and listed in the global
# property TARNWICK_DELIVERABLES.
function(tarnwick_add_vst3 target)
    cmake_parse_arguments(ARG "DELIVERABLE" "PRODUCT_NAME;PLUGIN_NAME;PLUGIN_CODE" "" ${ARGN})
    # The framework writes moduleinfo.json with a helper program of its own that
    # loads the module; that helper cannot load a module built with sanitizers.
    if(TARNWICK_SANITIZE)
        set(auto_manifest FALSE)
    else()
        set(auto_manifest TRUE)
    endif()
    juce_add_plugin(${target}
        VST3_AUTO_MANIFEST ${auto_manifest}
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        PLUGIN_NAME "${ARG_PLUGIN_NAME}"
        COMPANY_NAME "Tarnwick DSP"
        BUNDLE_ID "com.tarnwick.${target}"
        VERSION ${PROJECT_VERSION}
        PLUGIN_MANUFACTURER_CODE Tkmf
        PLUGIN_CODE ${ARG_PLUGIN_CODE}
        FORMATS VST3
        VST3_CATEGORIES Fx Tools
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE)
    target_link_libraries(${target} PRIVATE tarnwick_juce)
    # A VST3 of its own, not a stand-in for a VST2 plug-in: class IDs carry the
    # manufacturer and plug-in codes, and the state is the plug-in's own bytes.
    target_compile_definitions(${target} PUBLIC JUCE_VST3_CAN_REPLACE_VST2=0)
    tarnwick_target(${target})
    set_target_properties(${target}_VST3 PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # The _VST3 target compiles only the framework's plug-in wrapper.
    target_compile_options(${target}_VST3 PRIVATE -w)
    target_link_options(${target}_VST3 PRIVATE
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map)
    set_property(TARGET ${target}_VST3 APPEND PROPERTY
        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map)
    if(TARNWICK_SANITIZE)
        # The sanitizers' runtime is part of the program that loads the module.
        target_link_options(${target}_VST3 PRIVATE -Wl,-z,undefs)
    endif()
    # After the framework's own steps, which load the module to write its moduleinfo.json.
    add_custom_command(TARGET ${target}_VST3 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DREADELF=${CMAKE_READELF}
            -DBINARY=$<TARGET_FILE:${target}_VST3> -DDEBUG_DIR=${CMAKE_BINARY_DIR}/debug
            -P ${PROJECT_SOURCE_DIR}/cmake/split-debug.cmake
        VERBATIM)

    if(ARG_DELIVERABLE)
        if(NOT TARGET vst3-bundles)
            add_custom_target(vst3-bundles)
        endif()
        add_dependencies(vst3-bundles ${target}_VST3)
        set_property(GLOBAL APPEND PROPERTY TARNWICK_DELIVERABLES ${target})
        tarnwick_vst3_bundle(bundle ${target})
        # A fresh copy: nothing of an older version stays inside the bundle.
        install(CODE "file(REMOVE_RECURSE \"\${CMAKE_INSTALL_PREFIX}/${ARG_PRODUCT_NAME}.vst3\")"
            COMPONENT vst3)
        install(DIRECTORY ${bundle} DESTINATION . COMPONENT vst3 USE_SOURCE_PERMISSIONS)
    endif()
endfunction()

# tarnwick_vst3_bundle(<variable> <target>)
# Sets <variable> to the built bundle folder of a tarnwick_add_vst3 target, as a
# generator expression.
function(tarnwick_vst3_bundle variable target)
    get_target_property(bundle ${target}_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
    set(${variable} ${bundle} PARENT_SCOPE)
endfunction()
