# Writes the widget catalogue (docs/widgets.json) into a C++ source, so that
# the client carries it in its binary. Run by the build whenever the file
# changes:  cmake -DINPUT=widgets.json -DOUTPUT=Catalogue.json.cpp -P EmbedCatalogue.cmake
file(READ "${INPUT}" _json)
string(FIND "${_json}" ")tobrel_json\"" _clash)
if(NOT _clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the end marker of the raw string that embeds it")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from docs/widgets.json by cli/EmbedCatalogue.cmake; do not edit.\n"
  "#include \"cli/Catalogue.h\"\n\n"
  "namespace tobrel::cli {\n\n"
  "std::string_view CatalogueJson() {\n"
  "  return R\"tobrel_json(${_json})tobrel_json\";\n"
  "}\n\n"
  "}  // namespace tobrel::cli\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
