# Puts the page together: pmdc.html with the style sheet and the page's
# script inlined, and the module either inlined too (MODULE is a built
# file: one page that needs nothing beside it) or named (a file beside it).
file(READ ${SOURCE_DIR}/pmdc.html page)
file(READ ${SOURCE_DIR}/page.css style)
file(READ ${SOURCE_DIR}/page.js script)
if(IS_ABSOLUTE ${MODULE})
  file(READ ${MODULE} module)
  set(module_tag "<script>\n${module}</script>")
else()
  set(module_tag "<script src=\"${MODULE}\"></script>")
endif()
string(REPLACE "/*PAGE_STYLE*/" "${style}" page "${page}")
string(REPLACE "<!--PAGE_MODULE-->" "${module_tag}" page "${page}")
string(REPLACE "/*PAGE_SCRIPT*/" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
