find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Reproducible float results: no contraction into FMA, no fast-math anywhere.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(KESTRA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KESTRA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KESTRA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KESTRA_SANITIZE must be empty, 'address' or 'thread'")
endif()

add_library(kestra_warnings INTERFACE)
target_compile_options(kestra_warnings INTERFACE -Wall -Wextra)
