# The build's version text for --version, fixed at configure time: the
# project version, with `git describe` when the sources are a git checkout,
# and the date from SOURCE_DATE_EPOCH when the packager sets it (never the
# clock, so that two builds of one source are the same).
set(CRV_BUILD_VERSION "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --always --dirty
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE crv_git_describe OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE crv_git_result ERROR_QUIET)
  if(crv_git_result EQUAL 0 AND crv_git_describe)
    string(APPEND CRV_BUILD_VERSION " (git ${crv_git_describe})")
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP crv_source_date "%Y-%m-%d" UTC)
  string(APPEND CRV_BUILD_VERSION ", ${crv_source_date}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_version.h.in
               ${PROJECT_BINARY_DIR}/generated/build_version.h @ONLY)
