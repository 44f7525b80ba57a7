# quellix_bindings(NAME [TARGET target] FILE.pkg...): generates the script bindings of the current folder into the
# build tree and adds them to the library, or to the target given. The package opens with tolua_NAME_open(lua_State*).
set(QUELLIX_BINDING_GENERATOR "${PROJECT_SOURCE_DIR}/src/shell/lua/bindings.lua")
find_program(TOLUA_GENERATOR NAMES tolua++5.1 REQUIRED)

function(quellix_bindings name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TARGET" "")
    if(NOT arg_TARGET)
        set(arg_TARGET quellix_core)
    endif()
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${name}_bindings.cpp")
    set(input "${CMAKE_CURRENT_BINARY_DIR}/${name}.pkg")
    set(sources "")
    foreach(file ${arg_UNPARSED_ARGUMENTS})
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
        BYPRODUCTS "${output}.results"
        COMMAND ${TOLUA_GENERATOR} -L "${QUELLIX_BINDING_GENERATOR}" -n ${name} -o "${output}" "${input}"
        DEPENDS ${sources} "${input}" "${QUELLIX_BINDING_GENERATOR}"
        COMMENT "Generating the ${name} script bindings"
        VERBATIM)
    add_custom_target(${name}_bindings DEPENDS "${output}")
    add_dependencies(${arg_TARGET} ${name}_bindings)
    target_sources(${arg_TARGET} PRIVATE "${output}")
    # The generator writes C in the old style.
    set_source_files_properties("${output}" TARGET_DIRECTORY ${arg_TARGET} PROPERTIES COMPILE_OPTIONS "-Wno-unused-function;-Wno-unused-parameter;-Wno-unused-variable")
endfunction()
