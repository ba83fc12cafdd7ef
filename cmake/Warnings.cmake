# Warnings for our own targets only; third-party headers come in as system includes.
# -Wnull-dereference is left out: with g++ at -O3 it flags checked pointer returns as possible
# null dereferences, so it would break release builds on correct code.
function(cardduel_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wimplicit-fallthrough)
  if(CARDDUEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
