# Compiler flags of each flavour, the compiler cache and the precompiled headers.

set(BRASK_FLAVOR dev CACHE STRING "dev, release, fuzz or coverage")

set(BRASK_FLAGS -std=c++20 -fPIE -pthread -ffp-contract=off -DGLM_FORCE_CTOR_INIT -DGLM_ENABLE_EXPERIMENTAL -DFMT_SHARED
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Wno-sign-compare)
set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=all)
if(BRASK_FLAVOR STREQUAL "release")
    list(APPEND BRASK_FLAGS -O2 -DNDEBUG)
elseif(BRASK_FLAVOR STREQUAL "coverage")
    # Every process counts the regions of code it runs (`make coverage`, tools/coverage). File names are kept relative
    # to the build folder, as the compiler cache hands them over.
    list(APPEND BRASK_FLAGS -O0 -fprofile-instr-generate -fcoverage-mapping -fcoverage-compilation-dir=.)
    add_link_options(-fprofile-instr-generate)
else()
    list(APPEND BRASK_FLAGS -O0 -gline-tables-only -Werror ${sanitizers})
    add_link_options(${sanitizers})
endif()
if(BRASK_FLAVOR STREQUAL "fuzz")
    list(APPEND BRASK_FLAGS -fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()
add_compile_options(${BRASK_FLAGS} -fdebug-compilation-dir=.)
add_link_options(-fuse-ld=mold -pthread -pie)

# Thin archives only list their objects.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <OBJECTS>")

# Paths are hashed relative to the checkout, so every worktree shares one cache. The cache keys an object by the
# headers it read as they stand once it is compiled; a header changed while it compiled would store the old object
# under the new header, so the cache keeps no object whose headers are newer than its compile (no sloppiness on
# include file times).
set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
    CCACHE_SLOPPINESS=pch_defines,time_macros ccache)

# CMake's own precompiled header holds the checkout's path, which defeats that sharing. Ours is built once, outside
# the checkout, in a folder named after everything that goes into it. Sets `out` to the options that use it.
function(brask_precompile out)
    set(text "")
    foreach(header ${ARGN})
        file(READ ${header} part)
        string(APPEND text "${part}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    endforeach()
    execute_process(COMMAND dpkg-query -W clang-19 libc6-dev linux-libc-dev libstdc++-12-dev libfmt-dev libglm-dev
                            nlohmann-json3-dev libgtest-dev OUTPUT_VARIABLE versions ERROR_QUIET)
    string(SHA256 hash "${text} ${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_VERSION} ${BRASK_FLAGS} ${versions}")
    string(SUBSTRING ${hash} 0 16 hash)

    set(cache "$ENV{XDG_CACHE_HOME}")
    if(NOT cache)
        set(cache "$ENV{HOME}/.cache")
    endif()
    set(folder ${cache}/brask/pch/${hash})
    file(LOCK ${folder} DIRECTORY GUARD FUNCTION)
    if(NOT EXISTS ${folder}/pch.h.pch)
        file(WRITE ${folder}/pch.h "${text}")
        execute_process(
            COMMAND ${CMAKE_CXX_COMPILER} ${BRASK_FLAGS} -Xclang -fno-pch-timestamp -fpch-instantiate-templates
                    -x c++-header ${folder}/pch.h -o ${folder}/pch.h.pch
            WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder}/pch.h.pch)
    set(${out} "SHELL:-Xclang -include-pch -Xclang ${folder}/pch.h.pch" PARENT_SCOPE)
endfunction()

brask_precompile(BRASK_PCH ${CMAKE_CURRENT_LIST_DIR}/pch.h)
brask_precompile(BRASK_TEST_PCH ${CMAKE_CURRENT_LIST_DIR}/pch.h ${CMAKE_CURRENT_LIST_DIR}/test_pch.h)

# Every .cpp file below the given folders of the checkout.
function(brask_sources out)
    list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
    list(TRANSFORM ARGN APPEND /*.cpp)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARGN})
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# A static library of the given sources, which may be none.
function(brask_library name pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
    add_library(${name} STATIC ${PROJECT_BINARY_DIR}/empty.cpp ${ARGN})
    target_compile_options(${name} PRIVATE ${${pch}})
endfunction()

function(brask_program name pch)
    add_executable(${name} ${ARGN})
    target_compile_options(${name} PRIVATE ${${pch}})
endfunction()
