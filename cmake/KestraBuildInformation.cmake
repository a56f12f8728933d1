# The build id (short commit hash, "local" outside a checkout) and the maker's web address reach one
# source file only, so a new commit recompiles that file and nothing else.
set(KESTRA_SUPPORT_ADDRESS "" CACHE STRING "The maker's web address shown by the help buttons (empty: none)")
set(KESTRA_BUILD_ID "local")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE kestra_git_hash OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE kestra_git_result ERROR_QUIET)
  if(kestra_git_result EQUAL 0 AND kestra_git_hash MATCHES "^[0-9a-f]+$")
    set(KESTRA_BUILD_ID "${kestra_git_hash}")
  endif()
endif()
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/BuildInformation.cpp
  TARGET_DIRECTORY kestra_platform
  PROPERTIES COMPILE_DEFINITIONS "KESTRA_BUILD_ID=\"${KESTRA_BUILD_ID}\";KESTRA_SUPPORT_ADDRESS=\"${KESTRA_SUPPORT_ADDRESS}\"")
