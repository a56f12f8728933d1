# The toolkit's own artwork (logo, dialog icons, information picture, arrow and warning paths), compiled into
# kestra_toolkit_artwork; and the product version that the toolkit look shows.
juce_add_binary_data(kestra_toolkit_artwork
  HEADER_NAME KestraToolkitArtwork.h
  NAMESPACE KestraToolkitArtwork
  SOURCES
    ${PROJECT_SOURCE_DIR}/resources/toolkit/Logo.svg
    ${PROJECT_SOURCE_DIR}/resources/toolkit/DialogInfo.svg
    ${PROJECT_SOURCE_DIR}/resources/toolkit/DialogWarning.svg
    ${PROJECT_SOURCE_DIR}/resources/toolkit/DialogError.svg
    ${PROJECT_SOURCE_DIR}/resources/toolkit/DialogQuestion.svg
    ${PROJECT_SOURCE_DIR}/resources/toolkit/InformationPicture.svg
    ${PROJECT_SOURCE_DIR}/resources/toolkit/ArrowPath.txt
    ${PROJECT_SOURCE_DIR}/resources/toolkit/WarningPath.txt)
target_link_libraries(kestra_toolkit PUBLIC kestra_toolkit_artwork)
target_compile_definitions(kestra_toolkit PRIVATE
  KESTRA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  KESTRA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  KESTRA_VERSION_PATCH=${PROJECT_VERSION_PATCH})
