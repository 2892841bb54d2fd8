# Puts the page together: pmdc.html with the style sheet and the page's
# script inlined, and the modules either inlined too (MODULE, the full one,
# and CORE are built files: one page that needs nothing beside it) or
# named (MODULE, a file beside it).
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
# A loader built with its WebAssembly inside as base64, split into the
# loader without it and the base64: the loader would fetch it as a data:
# address (the page stood idle some 12 ms for it) once the whole page was
# parsed, where the page decodes it itself in its first lines.
function(split_loader file loader_variable binary_variable)
  file(READ ${file} module)
  set(prefix "wasmBinaryFile=\"data:application/octet-stream;base64,")
  string(FIND "${module}" "${prefix}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${file} holds no WebAssembly as base64")
  endif()
  string(LENGTH "${prefix}" prefix_length)
  math(EXPR start "${start} + ${prefix_length}")
  string(SUBSTRING "${module}" ${start} -1 rest)
  string(FIND "${rest}" "\"" length)
  if(length LESS 8)
    message(FATAL_ERROR "${file} holds no WebAssembly as base64")
  endif()
  string(SUBSTRING "${rest}" 0 ${length} binary)
  string(SUBSTRING "${module}" 0 ${start} head)
  string(SUBSTRING "${rest}" ${length} -1 rest)
  set(${loader_variable} "${head}${rest}" PARENT_SCOPE)
  set(${binary_variable} "${binary}" PARENT_SCOPE)
endfunction()

if(IS_ABSOLUTE ${MODULE})
  # The one file starts on the core, as the hosted page does: the full
  # module, three times its size, comes after the page's script, where the
  # first chart does not wait for it to be read in; the page takes it from
  # there when asked for descriptions.
  split_loader(${CORE} core_loader core_binary)
  split_loader(${MODULE} full_loader full_binary)
  # Compiled at once, the core being small and compiled lazily, function by
  # function, as they are first called: compiled beside the parsing, its
  # last steps waited for the parser to read the full module in. Beside the
  # parsing still where a browser refuses to compile on its main thread.
  set(early_tag "<script>\n${decode}const pmdcCore = pmdcBinary(\"${core_binary}\");\ntry {\n  window.pmdcCompiled = new WebAssembly.Module(pmdcCore);\n} catch (refused) {\n  window.pmdcCompiling = WebAssembly.compile(pmdcCore);\n}\n</script>")
  # The core's loader and the page's script in one script element: after
  # a script of its own the parser stopped to resume in a later task, and
  # the one file's first chart came some 3 ms later for it.
  set(module_tag "")
  set(script "${core_loader}\n${script}")
  set(later_tag "<script type=\"application/octet-stream\" id=\"pmdc-full-binary\">${full_binary}</script>\n<script>\n${full_loader}</script>")
else()
  set(module_tag "<script src=\"${MODULE}\"></script>")
  # The WebAssembly fetched and compiled from the first line on, beside the
  # script's own fetch (as an array of bytes where a server does not name
  # it application/wasm).
  string(REPLACE ".js" ".wasm" binary "${MODULE}")
  set(early_tag "<script>\nwindow.pmdcCompiling = WebAssembly.compileStreaming(fetch(\"${binary}\")).catch(() =>\n  fetch(\"${binary}\").then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));\n</script>")
  set(later_tag "")
endif()
string(REPLACE "/*PAGE_STYLE*/" "${style}" page "${page}")
string(REPLACE "<!--PAGE_EARLY-->" "${early_tag}" page "${page}")
string(REPLACE "<!--PAGE_MODULE-->" "${module_tag}" page "${page}")
string(REPLACE "/*PAGE_SCRIPT*/" "${script}" page "${page}")
string(REPLACE "<!--PAGE_LATER-->" "${later_tag}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
