set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# A build with another compiler, such as the fuzzing one, may turn the errors back into warnings.
option(QUELLIX_WARNINGS_AS_ERRORS "Fail the build on a warning" ON)
add_compile_options(-Wall -Wextra $<$<BOOL:${QUELLIX_WARNINGS_AS_ERRORS}>:-Werror>)
add_link_options(-fuse-ld=mold)

# An x86-64 device has SSE4.2 and POPCNT at the least, and the desktop build assumes no less: rounding is then one
# instruction, which the pixel snapping of every moved node takes twice. No instruction of it changes a result.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    add_compile_options(-msse4.2 -mpopcnt)
endif()

# Paths are hashed relative to the checkout, so that several checkouts share one cache.
set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ccache)

# Thin archives name their objects instead of copying them, which keeps a one-file rebuild short.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <OBJECTS>")
