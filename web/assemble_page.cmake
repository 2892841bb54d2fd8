# Puts the page together: pmdc.html with the style sheet and the page's
# script inlined, and the module either inlined too (MODULE is a built
# file: one page that needs nothing beside it) or named (a file beside it).
file(READ ${SOURCE_DIR}/pmdc.html page)
file(READ ${SOURCE_DIR}/page.css style)
file(READ ${SOURCE_DIR}/page.js script)
# The script without its indentation, blank lines and whole-line comments:
# a sixth less to load, and safe, as no string or template in it spans a
# line.
string(REGEX REPLACE "\n[ \t]+" "\n" script "\n${script}")
string(REGEX REPLACE "\n//[^\n]*" "" script "${script}")
string(REGEX REPLACE "\n\n+" "\n" script "${script}")
string(REGEX REPLACE "\n[ \t]+" "\n" style "${style}")
if(IS_ABSOLUTE ${MODULE})
  file(READ ${MODULE} module)
  set(module_tag "<script>\n${module}</script>")
  set(early_tag "")
else()
  set(module_tag "<script src=\"${MODULE}\"></script>")
  # The WebAssembly fetched and compiled from the first line on, beside the
  # script's own fetch (as an array of bytes where a server does not name
  # it application/wasm).
  string(REPLACE ".js" ".wasm" binary "${MODULE}")
  set(early_tag "<script>\nwindow.pmdcCompiling = WebAssembly.compileStreaming(fetch(\"${binary}\")).catch(() =>\n  fetch(\"${binary}\").then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));\n</script>")
endif()
string(REPLACE "/*PAGE_STYLE*/" "${style}" page "${page}")
string(REPLACE "<!--PAGE_EARLY-->" "${early_tag}" page "${page}")
string(REPLACE "<!--PAGE_MODULE-->" "${module_tag}" page "${page}")
string(REPLACE "/*PAGE_SCRIPT*/" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
