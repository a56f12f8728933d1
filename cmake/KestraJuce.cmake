find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTRA_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
include(KestraVst3WrapperPatch)

# The JUCE modules, compiled once and shared by the plug-in, the tests and the benchmarks.
add_library(kestra_juce STATIC)
target_link_libraries(kestra_juce
  PRIVATE
    juce::juce_core juce::juce_data_structures juce::juce_events juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
    juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils
  PUBLIC
    juce::juce_recommended_config_flags
    PkgConfig::KESTRA_CODECS)
target_compile_definitions(kestra_juce
  PUBLIC
    JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_USE_FLAC=1 JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0 JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0 JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_USE_XSHM=1 JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_PLUGINHOST_VST3=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
  INTERFACE
    $<TARGET_PROPERTY:kestra_juce,COMPILE_DEFINITIONS>)
target_include_directories(kestra_juce INTERFACE $<TARGET_PROPERTY:kestra_juce,INCLUDE_DIRECTORIES>)
# JUCE_STANDALONE_APPLICATION is not set here: no module reads it, and the plug-in's wrappers define
# it (with their JucePlugin_* settings) for the plug-in and the Standalone application.
# JUCE's own sources are not ours to warn about.
target_compile_options(kestra_juce PRIVATE -w)

# Under UBSan, the framework's GIF decoder (used on Linux for the dragging-hand mouse cursor) reads
# its code table one or two entries before its start. The read stays inside the decoder's object
# and the cursor is the framework's own artwork, so the sanitized runs let that one file pass:
# bounds reports of the graphics module carry on instead of ending the run, and
# tests/sanitizer/ubsan.supp names the decoder's file (scripts/run-sanitized uses it).
if(KESTRA_SANITIZE STREQUAL "address")
  set_source_files_properties(${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
    TARGET_DIRECTORY kestra_juce PROPERTIES COMPILE_OPTIONS -fsanitize-recover=bounds)
endif()
