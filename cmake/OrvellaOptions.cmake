# Compiler settings shared by every target of the project. Targets link
# orvella_options instead of setting flags themselves.
add_library(orvella_options INTERFACE)
target_include_directories(orvella_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
target_compile_options(orvella_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wno-missing-field-initializers)
target_compile_definitions(orvella_options INTERFACE
  ORVELLA_DEFAULT_DOMAIN="${ORVELLA_DEFAULT_DOMAIN}"
  ORVELLA_VERSION="${PROJECT_VERSION}")

if(ORVELLA_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

if(ORVELLA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ORVELLA_FUZZ needs clang (configure with CXX=clang++)")
endif()
