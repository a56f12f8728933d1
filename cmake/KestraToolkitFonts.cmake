# The typefaces the toolkit embeds, from Debian's fonts-lato and fonts-roboto-unhinted
# (scripts/install-deps installs them), compiled into kestra_toolkit_fonts. Lato Medium stands in for
# the product's own face. Both licences lie in resources/fonts/.
set(KESTRA_FONTS_DIR "/usr/share/fonts/truetype" CACHE PATH "Folder holding the lato and roboto fonts")
set(kestra_toolkit_font_files
  lato/Lato-Hairline.ttf lato/Lato-Light.ttf lato/Lato-Regular.ttf lato/Lato-Bold.ttf lato/Lato-Medium.ttf
  roboto/unhinted/RobotoTTF/Roboto-Thin.ttf roboto/unhinted/RobotoTTF/Roboto-Light.ttf
  roboto/unhinted/RobotoTTF/Roboto-Regular.ttf roboto/unhinted/RobotoTTF/Roboto-Medium.ttf
  roboto/unhinted/RobotoTTF/Roboto-Bold.ttf)
set(kestra_toolkit_fonts)
foreach(font IN LISTS kestra_toolkit_font_files)
  if(NOT EXISTS "${KESTRA_FONTS_DIR}/${font}")
    message(FATAL_ERROR "Font ${KESTRA_FONTS_DIR}/${font} is missing: run scripts/install-deps")
  endif()
  list(APPEND kestra_toolkit_fonts "${KESTRA_FONTS_DIR}/${font}")
endforeach()
juce_add_binary_data(kestra_toolkit_fonts
  HEADER_NAME KestraToolkitFonts.h
  NAMESPACE KestraToolkitFonts
  SOURCES ${kestra_toolkit_fonts})
