# Warnings for our own targets only; third-party headers come in as system includes.
# -Wnull-dereference is left out: with g++ at -O3 it flags checked pointer returns as possible
# null dereferences, so it would break release builds on correct code.
function(cardduel_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wimplicit-fallthrough -Wno-restrict)
  if(CARDDUEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Types register themselves from static initialisers that nothing else refers to, so programs link
# each of our libraries whole. Programs and other libraries link <name>_linked instead of <name>.
function(cardduel_linked_library name)
  add_library(${name}_linked INTERFACE)
  target_link_libraries(${name}_linked INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()
