# Checks the assembled bootstrap image and writes it out as a C++ byte array.
# Run as: cmake -DIMAGE=<JUG0A13.COM> -DOUT=<file.cpp> -P bootstrap.cmake
# Any fault in the image stops the build: it must be exactly 1730 bytes, keep
# its fixed header, and contain neither 0x1A nor 0x0D (it travels as console
# text through COPY COMn).

set(expected_size 1730)
file(SIZE "${IMAGE}" size)
if(NOT size EQUAL expected_size)
  message(FATAL_ERROR "bootstrap image is ${size} bytes, must be ${expected_size}")
endif()
file(READ "${IMAGE}" hex HEX)

# Fixed header fields: file offset, expected bytes (hex).
set(header_fields
  "0:eb739090"                                   # jump to 0x175, two NOPs
  "12:d007"                                      # chunk size 2000
  "15:4a5547304131332e434f4d00"                  # JUG0A13.COM
  "27:4a5547304131334c2e42415400"                # JUG0A13L.BAT
  "59:01"                                        # console speed 2400
  "104:4352562e45584500")                        # CRV.EXE
foreach(field ${header_fields})
  string(REPLACE ":" ";" parts "${field}")
  list(GET parts 0 offset)
  list(GET parts 1 want)
  string(LENGTH "${want}" want_len)
  math(EXPR at "${offset} * 2")
  string(SUBSTRING "${hex}" ${at} ${want_len} have)
  if(NOT have STREQUAL want)
    message(FATAL_ERROR "bootstrap header at file offset ${offset}: ${have}, must be ${want}")
  endif()
endforeach()

set(body "")
set(line "")
math(EXPR last "${expected_size} - 1")
foreach(i RANGE ${last})
  math(EXPR at "${i} * 2")
  string(SUBSTRING "${hex}" ${at} 2 byte)
  if(byte STREQUAL "1a" OR byte STREQUAL "0d")
    math(EXPR mem "${i} + 256" OUTPUT_FORMAT HEXADECIMAL)
    message(FATAL_ERROR "bootstrap image holds byte 0x${byte} at memory offset ${mem}")
  endif()
  string(APPEND line "0x${byte},")
  math(EXPR col "${i} % 16")
  if(col EQUAL 15 OR i EQUAL last)
    string(APPEND body "    ${line}\n")
    set(line "")
  endif()
endforeach()

file(WRITE "${OUT}.tmp"
"// Generated from src/install/bootstrap.asm at build time; do not edit.
#include \"install/bootstrap_image_data.h\"

namespace crv::install::detail {
const std::array<uint8_t, kBootstrapImageSize> kBootstrapImageBytes = {
${body}};
}  // namespace crv::install::detail
")
file(RENAME "${OUT}.tmp" "${OUT}")
