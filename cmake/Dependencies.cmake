# Every external library the runtime uses, as Debian 12 packages them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)

pkg_check_modules(QM_SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(QM_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(QM_ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(QM_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(QM_OPENAL REQUIRED IMPORTED_TARGET openal)
# Debian's own CPython 3.11, never a pyenv interpreter that may be first on PATH.
set(ENV{PKG_CONFIG_PATH} "/usr/lib/x86_64-linux-gnu/pkgconfig:/usr/lib/pkgconfig:/usr/share/pkgconfig")
pkg_check_modules(QM_PYTHON REQUIRED IMPORTED_TARGET python-3.11-embed)

# The interpreter the build uses for its own helper scripts (embedding Python sources, test runners).
set(QM_SYSTEM_PYTHON /usr/bin/python3.11 CACHE FILEPATH "Debian's Python, used by build helpers and tests")

if(QM_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(QM_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()

# help2man makes the man pages from each program's --help (cmake/Install.cmake); without it the build
# makes none.
find_program(QM_HELP2MAN help2man)
