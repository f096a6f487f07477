# Runs PROGRAM on the answers in ANSWERS, in a folder of its own, and writes
# HEADER: the bytes it wrote to its output and the bytes of the application
# it saved as RECORD_NAME, as C++ arrays.
#   cmake -DPROGRAM=... -DANSWERS=... -DRECORD_NAME=... -DHEADER=... -P example_run.cmake
get_filename_component(folder ${HEADER} DIRECTORY)
set(folder ${folder}/example_run)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${ANSWERS} OUTPUT_FILE ${folder}/output
                WORKING_DIRECTORY ${folder} RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${folder}/${RECORD_NAME})
  message(FATAL_ERROR "${PROGRAM} did not save ${RECORD_NAME} from ${ANSWERS}: ${status}")
endif()

function(as_array name file result)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," hex "${hex}")
  set(${result} "constexpr auto ${name} = std::to_array<unsigned char>({${hex}});\n" PARENT_SCOPE)
endfunction()
as_array(output ${folder}/output output_array)
as_array(record ${folder}/${RECORD_NAME} record_array)

file(WRITE ${HEADER}.new
     "// Made at build time by a run of appgen on the example's answers.\n"
     "#pragma once\n#include <array>\n\nnamespace example_run {\n${output_array}${record_array}}\n")
file(COPY_FILE ${HEADER}.new ${HEADER} ONLY_IF_DIFFERENT)
file(REMOVE_RECURSE ${HEADER}.new ${folder})
