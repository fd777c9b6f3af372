# One place for the warning flags every target gets. Warnings are errors only
# when asked (./test.sh and CI do): a packager's compiler or flags may raise
# new ones, and a release build must not fail on them.
option(CRV_WERROR "Treat compiler warnings as errors" OFF)
set(CRV_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow)
# GCC 12 at -O2 and above warns inside libstdc++ about code that is fine:
# -Wrestrict on `"text" + std::string` (GCC bug 105651) and
# -Wstringop-overflow on inserting into an empty vector (GCC bug 107852).
# Both are fixed in GCC 13; only GCC 12 loses the two warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND CRV_WARNING_FLAGS -Wno-restrict -Wno-stringop-overflow)
endif()
function(crv_warnings target)
  target_compile_options(${target} PRIVATE ${CRV_WARNING_FLAGS})
  if(CRV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
