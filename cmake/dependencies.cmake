# The libraries that libquellix.so links. scripts/packages.txt names their packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(Libraries REQUIRED IMPORTED_TARGET
    glesv2
    libcurl
    libjpeg
    libmd
    libpng
    libtiff-4
    libwebp
    libxml-2.0
    libxxhash
    luajit
    minizip
    sqlite3
    tinyxml
    zlib
)

# The host and the tests have to run on the JDK whose headers the library is built with.
file(GLOB installed_jdks /usr/lib/jvm/java-17-openjdk-*)
list(POP_FRONT installed_jdks JAVA_HOME)
find_package(Java 17 REQUIRED COMPONENTS Development)
find_package(JNI REQUIRED COMPONENTS JVM)
include(UseJava)

# The binding runtime comes as an archive only, and the JSON codec is linked as a shared library, whose archive is
# not position-independent and so cannot go into libquellix.so; both are built for the Lua 5.1 interface that
# LuaJIT provides.
find_library(TOLUA_LIBRARY NAMES libtolua++5.1.a tolua++5.1 REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
find_library(CJSON_SHARED_LIBRARY NAMES liblua5.1-cjson.so lua5.1-cjson REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

add_library(quellix_dependencies INTERFACE)
target_link_libraries(quellix_dependencies INTERFACE JNI::JNI PkgConfig::Libraries Threads::Threads ${TOLUA_LIBRARY}
                                                    ${CJSON_SHARED_LIBRARY} nlohmann_json::nlohmann_json)

# The desktop host's window, and the tests' off-screen GL.
pkg_check_modules(Sdl2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(Sdl2Mixer REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(Egl REQUIRED IMPORTED_TARGET egl)
