# The program's version (project() in CMakeLists.txt) and its names, written once into the generated header
# lockleaf_version.h for the code; the packaging reads the same variables.
set(LOCKLEAF_PRODUCT_NAME "KV-Lockleaf")
set(LOCKLEAF_APP_PROGRAM kv-lockleaf)
set(LOCKLEAF_CLI_PROGRAM kv-lockleaf-cli)

set(LOCKLEAF_GENERATED_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/lockleaf_version.h.in ${LOCKLEAF_GENERATED_INCLUDE_DIR}/lockleaf_version.h
               @ONLY)
