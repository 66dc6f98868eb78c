# The target `content` packs content/ into content/ of the build folder; see content/README.md.

set(BRASK_PYTHON /usr/bin/python3)  # Debian's, which has the packages of tools/install-deps

# Tests pack content of their own.
set_source_files_properties(tests/support/packed_content.cpp tests/support/game/definition_packages.cpp
    PROPERTIES COMPILE_DEFINITIONS "BRASK_PYTHON=\"${BRASK_PYTHON}\";BRASK_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")

brask_program(brask-types BRASK_PCH EXCLUDE_FROM_ALL apps/types/main.cpp)
target_link_libraries(brask-types PRIVATE brask_game)

# The packer keeps a cache and rewrites only what changed, so it simply runs in every build. That way it also notices
# files that were added or deleted.
# The development screens come with the test automation, and a build without it leaves them out.
if(BRASK_TAF)
    set(BRASK_PACK_DEVELOPMENT --development)
endif()
add_custom_target(content ALL
    COMMAND ${BRASK_PYTHON} tools/pack content --output ${PROJECT_BINARY_DIR}/content
            --types-from $<TARGET_FILE:brask-types> ${BRASK_PACK_DEVELOPMENT}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Packing the content"
    VERBATIM)

function(brask_require_content)
    foreach(target ${ARGN})
        if(TARGET ${target})
            add_dependencies(${target} content)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER CALL brask_require_content brask boot_tests scenarios_tests)
