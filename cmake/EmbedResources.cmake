# Writes OUTPUT, a C++ file that holds the bytes of every file of RESOURCES ("|"
# between paths) under its file name, for the function FUNCTION of namespace brevanto
# that HEADER declares.
string(REPLACE "|" ";" files "${RESOURCES}")
set(arrays "")
set(table "")
set(index 0)
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr unsigned char resource${index}[] = {${bytes}0};\n")
  string(APPEND table "    {\"${name}\", resource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the files in Resources/; do not edit.
#include \"${HEADER}\"

#include <cstddef>

namespace brevanto {

namespace {

${arrays}
struct Resource {
    std::string_view name;
    const unsigned char* bytes;
    std::size_t size;
};

constexpr Resource resources[] = {
${table}};

} // namespace

std::string_view ${FUNCTION}(std::string_view name) {
    for (const auto& resource : resources)
        if (resource.name == name)
            return std::string_view(reinterpret_cast<const char*>(resource.bytes), resource.size);
    return {};
}

} // namespace brevanto
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
