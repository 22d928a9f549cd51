# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a C++ source that holds the bytes of a file, for the function a header declares.
#   cmake -DINPUT=file -DOUTPUT=file.cc -DHEADER=app/x.h -DFUNCTION=pr2250::Name -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Made by the build from ${INPUT}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace {\nconst uint8_t kBytes[] = {\n    ${bytes}};\n}  // namespace\n\n"
  "std::span<const uint8_t> ${FUNCTION}() { return kBytes; }\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
