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
# Base64 to bytes: the browser's own decoder where it has one.
set(decode [=[function pmdcBinary(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const raw = atob(text), bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}
]=])
if(IS_ABSOLUTE ${MODULE})
  # The WebAssembly out of the loader's script, where it sat as base64 that
  # the loader fetched as a data: address (the page stood idle some 12 ms
  # for it) once the whole page was parsed: decoded here in the page's
  # first lines instead, and compiled beside the parsing of the rest.
  file(READ ${MODULE} module)
  set(prefix "wasmBinaryFile=\"data:application/octet-stream;base64,")
  string(FIND "${module}" "${prefix}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${MODULE} holds no WebAssembly as base64")
  endif()
  string(LENGTH "${prefix}" prefix_length)
  math(EXPR start "${start} + ${prefix_length}")
  string(SUBSTRING "${module}" ${start} -1 rest)
  string(FIND "${rest}" "\"" length)
  string(SUBSTRING "${rest}" 0 ${length} binary)
  if(length LESS 8)
    message(FATAL_ERROR "${MODULE} holds no WebAssembly as base64")
  endif()
  string(SUBSTRING "${module}" 0 ${start} head)
  string(SUBSTRING "${rest}" ${length} -1 rest)
  set(module_tag "<script>\n${head}${rest}</script>")
  set(early_tag "<script>\n${decode}window.pmdcCompiling = WebAssembly.compile(pmdcBinary(\"${binary}\"));\n</script>")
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
