# Runs tools/codegen over src/schema and adds what it writes to the game.

set(generated ${PROJECT_BINARY_DIR}/generated)
set(codegen ${CMAKE_COMMAND} -E env PYTHONPATH=${PROJECT_SOURCE_DIR}/tools /usr/bin/python3 -B -m codegen ${generated})
file(GLOB_RECURSE codegen_inputs CONFIGURE_DEPENDS src/schema/*.fbs tools/codegen/*.py)

# The names of the outputs follow from the names of the inputs, so the glob above keeps this list fresh.
execute_process(COMMAND ${codegen} --list OUTPUT_VARIABLE codegen_outputs OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" codegen_outputs "${codegen_outputs}")

add_custom_command(
    OUTPUT ${generated}/stamp
    BYPRODUCTS ${codegen_outputs}
    COMMAND ${codegen}
    COMMAND ${CMAKE_COMMAND} -E touch ${generated}/stamp
    DEPENDS ${codegen_inputs}
    COMMENT "Generating code from src/schema")
add_custom_target(codegen DEPENDS ${generated}/stamp)

list(FILTER codegen_outputs INCLUDE REGEX "\\.cpp$")
target_sources(brask_game PRIVATE ${codegen_outputs})
target_include_directories(brask_game PUBLIC ${generated})
add_dependencies(brask_game codegen)
