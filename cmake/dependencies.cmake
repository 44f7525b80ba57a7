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

add_library(quellix_dependencies INTERFACE)
target_link_libraries(quellix_dependencies INTERFACE JNI::JNI PkgConfig::Libraries Threads::Threads)

# The desktop host's window, and the tests' off-screen GL.
pkg_check_modules(Sdl2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(Sdl2Mixer REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(Egl REQUIRED IMPORTED_TARGET egl)
