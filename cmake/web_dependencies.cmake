# The libraries of the browser build. emscripten's sysroot has none of them, so the header-only
# ones come from the system's headers (each folder alone: the system's C headers must not
# shadow the sysroot's) and SQLite from its amalgamation, fetched by scripts/setup_web.
set(FINTIDE_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${FINTIDE_HOST_INCLUDE})
foreach(dir glm nlohmann spdlog fmt toml++ CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "web build: /usr/include/${dir} is missing; run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${FINTIDE_HOST_INCLUDE}/${dir} SYMBOLIC)
endforeach()

# Standard headers (and parts of them) that the toolchain's libc++ lacks.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# EM_ASM names its arguments $0, $1...
add_compile_options(-Wno-dollar-in-identifier-extension)

function(fintide_header_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${FINTIDE_HOST_INCLUDE})
  target_compile_definitions(${name} INTERFACE ${ARGN})
endfunction()
fintide_header_library(fmt::fmt FMT_HEADER_ONLY)
fintide_header_library(spdlog::spdlog SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
fintide_header_library(glm::glm)
fintide_header_library(nlohmann_json::nlohmann_json)
fintide_header_library(CLI11::CLI11)
fintide_header_library(PkgConfig::TOMLPP TOML_HEADER_ONLY=1)

set(FINTIDE_SQLITE_DIR ${CMAKE_BINARY_DIR}/deps/sqlite CACHE PATH
    "folder of sqlite3.c and sqlite3.h for the browser build")
if(NOT EXISTS ${FINTIDE_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "web build: no ${FINTIDE_SQLITE_DIR}/sqlite3.c; run scripts/setup_web")
endif()
add_library(fintide_sqlite STATIC ${FINTIDE_SQLITE_DIR}/sqlite3.c)
target_include_directories(fintide_sqlite SYSTEM PUBLIC ${FINTIDE_SQLITE_DIR})
# One thread, no extensions to load, none of the features the store never asks for. Exclusive
# locking keeps the write-ahead log's index in the heap: the browser's file system has no
# shared memory to map.
target_compile_definitions(fintide_sqlite PUBLIC SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                           SQLITE_DEFAULT_LOCKING_MODE=1 SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0
                           SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE
                           SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_DECLTYPE SQLITE_OMIT_JSON
                           SQLITE_MAX_EXPR_DEPTH=0 SQLITE_LIKE_DOESNT_MATCH_BLOBS)
# For size, not speed: the store runs a few dozen statements a session, and the browser
# compiles the code it runs, a huge statement loop and parser included, on the page's thread
# at start and again, optimized, beside it once that code runs often (-O3 is a fifth more).
target_compile_options(fintide_sqlite PRIVATE -w -Os)
add_library(SQLite::SQLite3 ALIAS fintide_sqlite)
