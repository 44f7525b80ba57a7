# quellix_bindings(NAME [TARGET target] FILE.pkg...): generates the script bindings of the current folder into the
# build tree and adds them to the library, or to the target given. The package opens with tolua_NAME_open(lua_State*).
set(QUELLIX_BINDING_GENERATOR "${PROJECT_SOURCE_DIR}/src/shell/lua/bindings.lua")
set(QUELLIX_BINDING_INDEXER "${PROJECT_SOURCE_DIR}/src/shell/lua/binding_index.lua")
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
        OUTPUT "${output}" "${output}.index" "${output}.results"
        COMMAND ${TOLUA_GENERATOR} -L "${QUELLIX_BINDING_GENERATOR}" -n ${name} -o "${output}" "${input}"
        DEPENDS ${sources} "${input}" "${QUELLIX_BINDING_GENERATOR}" "${QUELLIX_BINDING_INDEXER}"
        COMMENT "Generating the ${name} script bindings"
        VERBATIM)
    add_custom_target(${name}_bindings DEPENDS "${output}")
    add_dependencies(${arg_TARGET} ${name}_bindings)
    target_sources(${arg_TARGET} PRIVATE "${output}")
    # What the library binds is listed in the scripts' index (quellix_script_index).
    if(arg_TARGET STREQUAL "quellix_core")
        set_property(GLOBAL APPEND PROPERTY QUELLIX_SCRIPT_INDEX_PARTS "${output}.index")
        set_property(GLOBAL APPEND PROPERTY QUELLIX_SCRIPT_INDEX_PACKAGES ${sources})
    endif()
    # The generator writes C in the old style.
    set_source_files_properties("${output}" TARGET_DIRECTORY ${arg_TARGET} PROPERTIES COMPILE_OPTIONS "-Wno-unused-function;-Wno-unused-parameter;-Wno-unused-variable")
endfunction()

# quellix_script_index(): after every package is bound, writes the scripts' index of the whole library into
# docs/script_index.md of the build tree, from what the generator bound and the notes in the .pkg files.
function(quellix_script_index)
    get_property(parts GLOBAL PROPERTY QUELLIX_SCRIPT_INDEX_PARTS)
    get_property(packages GLOBAL PROPERTY QUELLIX_SCRIPT_INDEX_PACKAGES)
    set(output "${PROJECT_BINARY_DIR}/docs/script_index.md")
    set(writer "${PROJECT_SOURCE_DIR}/scripts/script_index.py")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND /usr/bin/python3 "${writer}" --root "${PROJECT_SOURCE_DIR}" --out "${output}" ${parts}
        DEPENDS ${parts} ${packages} "${writer}"
        COMMENT "Writing the scripts' index"
        VERBATIM)
    add_custom_target(script_index ALL DEPENDS "${output}")
endfunction()
