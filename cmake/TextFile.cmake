# cmake -DSOURCE=... -DTARGET=... [-DASCII=ON] -P TextFile.cmake
# A text file as Windows and DOS users open it: CR LF line ends; with ASCII,
# refused unless it is plain printable ASCII.
file(READ "${SOURCE}" text)
if(ASCII AND NOT text MATCHES "^[\t\n\r -~]*$")
  message(FATAL_ERROR "${SOURCE} holds more than plain ASCII")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TARGET}" "${text}")
