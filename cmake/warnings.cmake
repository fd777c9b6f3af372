# One place for the warning flags every target gets.
function(crv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wshadow)
endfunction()
