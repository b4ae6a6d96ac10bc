# Third-party libraries, all from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(glm REQUIRED)
find_package(simdjson REQUIRED)  # the fast JSON parser of replies and pushes
if(ZARN_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# Standalone Asio ships no CMake package.
add_library(zarn_asio INTERFACE)
target_compile_definitions(zarn_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(zarn_asio INTERFACE Threads::Threads)

# GLM with the engine's conventions (left-handed, angles in radians inside GLM;
# our maths layer converts from degrees). Set once, here.
add_library(zarn_glm INTERFACE)
target_compile_definitions(zarn_glm INTERFACE GLM_FORCE_LEFT_HANDED GLM_FORCE_SILENT_WARNINGS GLM_ENABLE_EXPERIMENTAL)
if(TARGET glm::glm)
  target_link_libraries(zarn_glm INTERFACE glm::glm)
endif()
