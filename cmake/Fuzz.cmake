# The libFuzzer build (preset "fuzz", driven by tools/fuzz).
#
# clang has no execution character set but UTF-8, while every narrow literal
# of ours must be Windows-1250. tools/fuzz therefore configures a copy of the
# tree whose C++ sources are already transcoded to 1250 and marked by the
# file .source-cp1250; clang keeps such bytes in literals as they stand.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "PROJ_FUZZ needs clang (libFuzzer)")
endif()
if(NOT EXISTS "${PROJECT_SOURCE_DIR}/.source-cp1250")
  message(FATAL_ERROR "PROJ_FUZZ builds a copy of the tree transcoded to Windows-1250: run tools/fuzz")
endif()

# Everything is instrumented for coverage and checked by ASan and UBSan; only
# the fuzz targets link the fuzzer's main. UBSan findings abort, so that the
# fuzzer stops on them.
add_compile_options(-O1 -fno-omit-frame-pointer
                    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -Wno-invalid-source-encoding)
add_link_options(-fsanitize=address,undefined)

# proj_fuzz_target(NAME SOURCE CORPUS LIBS ...)
#   A libFuzzer target and its seed corpus (a folder, relative to the top), listed in
#   fuzz_targets.txt of the build tree for tools/fuzz. Targets another
#   folder's CMakeLists already defines are only listed.
function(proj_fuzz_target name source corpus)
  if(NOT TARGET ${name})
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY PROJ_FUZZ_TARGETS "${name} $<TARGET_FILE:${name}> ${corpus}")
endfunction()
