# The window's own artwork (the logo's lettering, the control buttons' images), compiled into
# kestra_editor_artwork.
juce_add_binary_data(kestra_editor_artwork
  HEADER_NAME KestraEditorArtwork.h
  NAMESPACE KestraEditorArtwork
  SOURCES
    ${PROJECT_SOURCE_DIR}/resources/editor/LogoLettering.txt
    ${PROJECT_SOURCE_DIR}/resources/editor/SyncToHost.png
    ${PROJECT_SOURCE_DIR}/resources/editor/SyncToHostDown.png
    ${PROJECT_SOURCE_DIR}/resources/editor/ResetAll.png
    ${PROJECT_SOURCE_DIR}/resources/editor/ResetAllDown.png)
target_link_libraries(kestra_editor PUBLIC kestra_editor_artwork)
