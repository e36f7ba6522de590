# crc24.exe writing to a real console. Wine gives a program a console when it runs
# on a terminal, and script(1) supplies the terminal; the console shows what the
# program wrote as UTF-8 on it, so non-ASCII names must arrive there intact, also
# a long one that the program writes in more than one piece.
# Takes EMULATOR (the wine command), CRC24 (the exe) and WORK (a scratch folder).
set(name "café-漢字.txt")
string(REPEAT "é" 400 long_name)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/${name}" "abc")
file(WRITE "${WORK}/names.lst" "${name}\n${long_name}\n")

list(JOIN EMULATOR " " wine)
# A console as wide as the long name, so that no line wraps.
execute_process(COMMAND script -qec "stty cols 2000; ${wine} '${CRC24}' @names.lst" /dev/null
                WORKING_DIRECTORY "${WORK}" INPUT_FILE /dev/null
                OUTPUT_VARIABLE shown RESULT_VARIABLE status)
file(REMOVE_RECURSE "${WORK}")

# Wine's console draws each write between escape sequences of its own.
string(ASCII 27 escape)
string(REGEX REPLACE "${escape}\\[[0-9;?]*[A-Za-z]" "" shown "${shown}")
string(FIND "${shown}" "${name}: 1077960" file_at)
string(FIND "${shown}" "${long_name}: error 23" long_at)
if(NOT status EQUAL 1 OR file_at EQUAL -1 OR long_at EQUAL -1)
  message(FATAL_ERROR "status ${status}; the console showed:\n${shown}")
endif()
