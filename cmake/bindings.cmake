# quellix_bindings(NAME FILE.pkg...): generates the script bindings of the current folder into the build tree and
# adds them to the library. The package opens with tolua_NAME_open(lua_State*).
set(QUELLIX_BINDING_GENERATOR "${PROJECT_SOURCE_DIR}/src/shell/lua/bindings.lua")
find_program(TOLUA_GENERATOR NAMES tolua++5.1 REQUIRED)

function(quellix_bindings name)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${name}_bindings.cpp")
    set(input "${CMAKE_CURRENT_BINARY_DIR}/${name}.pkg")
    set(sources "")
    foreach(file ${ARGN})
        list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    endforeach()
    # One package of all the files, so that one opener registers them.
    set(text "")
    foreach(source ${sources})
        string(APPEND text "$pfile \"${source}\"\n")
    endforeach()
    file(GENERATE OUTPUT "${input}" CONTENT "${text}")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND ${TOLUA_GENERATOR} -L "${QUELLIX_BINDING_GENERATOR}" -n ${name} -o "${output}" "${input}"
        DEPENDS ${sources} "${input}" "${QUELLIX_BINDING_GENERATOR}"
        COMMENT "Generating the ${name} script bindings"
        VERBATIM)
    add_custom_target(${name}_bindings DEPENDS "${output}")
    add_dependencies(quellix_core ${name}_bindings)
    target_sources(quellix_core PRIVATE "${output}")
    # The generator writes C in the old style.
    set_source_files_properties("${output}" TARGET_DIRECTORY quellix_core PROPERTIES COMPILE_OPTIONS "-Wno-unused-function;-Wno-unused-parameter;-Wno-unused-variable")
endfunction()
