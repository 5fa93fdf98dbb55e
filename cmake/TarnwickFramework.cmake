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
