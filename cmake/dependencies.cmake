# Every third-party library, found once. Packages come from tools/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Single-precision Bullet: never define BT_USE_DOUBLE_PRECISION (checked at start-up).
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(Freetype REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(glm REQUIRED)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(l Recast Detour DetourCrowd DetourTileCache)
  find_library(${l}_LIBRARY ${l} REQUIRED)
endforeach()
add_library(recastnav INTERFACE)
target_include_directories(recastnav SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recastnav INTERFACE
  ${DetourCrowd_LIBRARY} ${DetourTileCache_LIBRARY} ${Detour_LIBRARY} ${Recast_LIBRARY})

if(CORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The layer check (tools/layer_check) and the tests' loopback servers.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  include(GoogleTest)
endif()
if(CORVANE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  find_package(Boost 1.74 REQUIRED)
endif()
