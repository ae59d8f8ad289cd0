# Cross-building speedvane.exe for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# compilers, so that std::thread and std::mutex work). The C++ runtime, libgcc and winpthread
# are linked statically: the executable needs nothing but Windows itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and the tools the build runs go through Wine (Debian's wine64 keeps its loader out of
# PATH).
find_program(SPEEDVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
# Wine turns the Linux side's names (arguments, paths) into Windows ones in the locale's
# character set: under a bare environment (the C locale) a name beyond ASCII would not survive,
# so Wine always runs in a UTF-8 locale, whatever the caller's.
if(SPEEDVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env LC_ALL=C.UTF-8 ${SPEEDVANE_WINE})
endif()
