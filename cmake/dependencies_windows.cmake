# Debian has no Windows builds of the libraries, so they are built here from its sources.
set(ORVEX_LIBRARY_SOURCES ${PROJECT_BINARY_DIR}/sources CACHE PATH
    "Holds the folders fmtlib, simdjson, utf8proc and googletest")
if(NOT EXISTS ${ORVEX_LIBRARY_SOURCES})
  message(FATAL_ERROR "${ORVEX_LIBRARY_SOURCES} is missing: scripts/windows fetches it")
endif()

enable_language(C)
find_package(Threads REQUIRED)

function(orvex_library name source headers)
  add_library(${name} STATIC ${ORVEX_LIBRARY_SOURCES}/${source})
  target_include_directories(${name} SYSTEM PUBLIC ${ORVEX_LIBRARY_SOURCES}/${headers})
  add_library(${name}::${name} ALIAS ${name})
endfunction()

orvex_library(fmt fmtlib/src/format.cc fmtlib/include)
orvex_library(simdjson simdjson/singleheader/simdjson.cpp simdjson/singleheader)
orvex_library(utf8proc utf8proc/utf8proc.c utf8proc)
target_compile_definitions(utf8proc PUBLIC UTF8PROC_STATIC)
# GCC does not align the Windows stack for the AVX registers that it spills there.
target_compile_definitions(simdjson PUBLIC SIMDJSON_IMPLEMENTATION_HASWELL=0
                                           SIMDJSON_IMPLEMENTATION_ICELAKE=0)

if(ORVEX_TESTS)
  set(INSTALL_GTEST OFF)
  add_subdirectory(${ORVEX_LIBRARY_SOURCES}/googletest googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
set(ORVEX_SYSTEM_LIBRARIES ntdll)
