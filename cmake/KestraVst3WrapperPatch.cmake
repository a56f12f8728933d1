# JUCE 7.0.5's VST 3 wrapper trusts the state block a host hands back. It takes the size of its own
# trailer (the bypass state it appends behind the plug-in's bytes) from the block and subtracts it
# unchecked, so a session whose plug-in state was damaged makes it read far outside the block: the
# host crashes every time the session is opened. The trailer's tree then goes to the framework's
# ValueTree reader, which believes every count in it: a damaged count makes it loop for minutes or
# allocate gigabytes and crash.
#
# The VST 3 target compiles a copy of the wrapper patched here at configure time instead: a trailer
# whose size does not fit inside the block is ignored as absent (the whole block goes to the
# processor, as for a block without a trailer), and the trailer's tree is read by our bounded tree
# reader. The VST 2 compatible readers further down the wrapper trust their sizes as well; they are
# compiled only with JUCE_VST3_CAN_REPLACE_VST2, which this plug-in turns off (and which needs the
# VST 2 SDK, which is not available here).
#
# The replacements were written against JUCE 7.0.5's wrapper. The configure fails here when the
# installed JUCE reports another version, and when any replaced passage is not found exactly once
# in the installed wrapper; the rest of the wrapper is not compared.

set(kestra_patched_juce_version 7.0.5)

# Replaces the one occurrence of old in the variable; fails the configure unless it occurs once.
function(kestra_replace_once variable old new)
  string(FIND "${${variable}}" "${old}" first)
  string(FIND "${${variable}}" "${old}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "The installed JUCE's VST 3 wrapper differs from the one KESTRA patches "
                        "(cmake/KestraVst3WrapperPatch.cmake): this text is not found once:\n${old}")
  endif()
  string(REPLACE "${old}" "${new}" result "${${variable}}")
  set(${variable} "${result}" PARENT_SCOPE)
endfunction()

function(kestra_patch_vst3_wrapper)
  if(NOT JUCE_VERSION VERSION_EQUAL kestra_patched_juce_version)
    message(FATAL_ERROR "KESTRA patches the VST 3 wrapper of JUCE ${kestra_patched_juce_version} "
                        "(cmake/KestraVst3WrapperPatch.cmake), but the installed JUCE is "
                        "'${JUCE_VERSION}': check the patch against that wrapper first.")
  endif()
  set(target juce_audio_plugin_client_VST3)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "JUCE defines no ${target} target to patch")
  endif()
  get_target_property(sources ${target} INTERFACE_SOURCES)
  list(FILTER sources EXCLUDE REGEX "^$")
  set(unit "${sources}")
  list(FILTER unit INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
  list(LENGTH unit units)
  if(NOT units EQUAL 1)
    message(FATAL_ERROR "JUCE's ${target} does not compile one juce_audio_plugin_client_VST3.cpp")
  endif()
  get_filename_component(module "${unit}" DIRECTORY)
  set(original "${module}/VST3/juce_VST3_Wrapper.cpp")

  # The unit only includes the wrapper, so the patched wrapper takes the unit's place.
  file(READ "${unit}" unit_text)
  string(REGEX REPLACE "/\\*.*\\*/" "" unit_text "${unit_text}")
  string(REPLACE "#include \"VST3/juce_VST3_Wrapper.cpp\"" "" unit_text "${unit_text}")
  string(STRIP "${unit_text}" unit_text)
  if(NOT unit_text STREQUAL "")
    message(FATAL_ERROR "${unit} holds more than the VST 3 wrapper: the patch would leave it out")
  endif()

  file(READ "${original}" text)
  string(REPLACE "\r\n" "\n" text "${text}")

  # The copy lives in the build tree: its includes of the module's own files name them in full.
  string(REPLACE "#include \"../utility/" "#include \"${module}/utility/" text "${text}")

  # Our bounded reader reads the trailer's tree: it lives in the engine, which the plug-in links.
  kestra_replace_once(text
    [==[#include <juce_audio_processors/format_types/juce_VST3Common.h>
]==]
    [==[#include <juce_audio_processors/format_types/juce_VST3Common.h>
#include "engine/StoredTreeReader.h"
]==])

  kestra_replace_once(text
    [==[                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
]==]
    [==[                // KESTRA: the framework's reader believes every count in the bytes; a tree that
                // claims more than it holds is refused whole and read as an empty tree, so the
                // wrapper's bypass state is reset to off, as for a trailer without a bypass entry.
                String error;
                const auto privateData = StoredTreeReader::read (data, static_cast<size_t> (sizeInBytes), {}, error)
                                             .value_or (ValueTree());
]==])

  kestra_replace_once(text
    [==[                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
]==]
    [==[                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // KESTRA: the trailer (a zero, the private data, its size, the name) must lie inside
                // the block; one that claims more is damaged and ignored as absent.
                const auto trailerBytes = jucePrivDataIdentifierSize + 2 * sizeof (uint64);

                if (size >= trailerBytes && privateDataSize <= size - trailerBytes)
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }
            }
]==])

  set(patched "${CMAKE_BINARY_DIR}/juce-patched/juce_VST3_Wrapper.cpp")
  file(WRITE "${patched}.new" "${text}")
  # Written over only when it changed, so a new configure rebuilds nothing.
  configure_file("${patched}.new" "${patched}" COPYONLY)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" "${unit}")

  list(REMOVE_ITEM sources "${unit}")
  list(APPEND sources "${patched}")
  set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

kestra_patch_vst3_wrapper()
