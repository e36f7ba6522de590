# crc24.exe writing to a real console. Wine gives a program a console when it runs
# on a terminal, and script(1) supplies the terminal; the console shows what the
# program wrote as UTF-8 on it, so a non-ASCII name must arrive there intact.
# Takes EMULATOR (the wine command), CRC24 (the exe) and WORK (a scratch folder).
set(name "café-漢字.txt")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/${name}" "abc")
file(WRITE "${WORK}/names.lst" "${name}\n")

list(JOIN EMULATOR " " wine)
execute_process(COMMAND script -qec "${wine} '${CRC24}' @names.lst" /dev/null
                WORKING_DIRECTORY "${WORK}" INPUT_FILE /dev/null
                OUTPUT_VARIABLE shown RESULT_VARIABLE status)
file(REMOVE_RECURSE "${WORK}")

string(FIND "${shown}" "${name}: 1077960" at)
if(NOT status EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "status ${status}; the console showed:\n${shown}")
endif()
