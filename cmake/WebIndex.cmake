# Writes the page into the site with the compiled code's size in it, for its progress bar: a
# server that compresses the code tells the page only the compressed length. Run when the page or
# the code changes:
#   cmake -DPAGE=<web/index.html> -DCODE=<cardduel.wasm> -DOUT=<site/index.html> -P WebIndex.cmake
file(SIZE ${CODE} code_bytes)
file(READ ${PAGE} page)
string(REPLACE "@CARDDUEL_WASM_BYTES@" "${code_bytes}" page "${page}")
file(WRITE ${OUT} "${page}")
