# Writes the seed file IN as a C++ source OUT that defines mock::EmbeddedSeed().
# Run with cmake -P at build time; the file is copied into a raw string
# literal unchanged (it must not contain the text `)seed"`).
file(READ "${IN}" seed)
string(FIND "${seed}" ")seed\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the text )seed\" and cannot be embedded")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated from seed.json by embed_seed.cmake; do not edit.\n"
  "#include \"mock/embedded_seed.h\"\n\n"
  "namespace mock {\n\n"
  "std::string_view EmbeddedSeed() {\n"
  "  static constexpr char text[] = R\"seed(${seed})seed\";\n"
  "  return {text, sizeof text - 1};\n"
  "}\n\n"
  "}  // namespace mock\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
