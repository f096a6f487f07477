# Compiles the tests' terminfo entries into a folder of their own:
#   cmake -DTIC=tic -DSOURCE=terminals.src -DDATABASE=folder -P compile.cmake
# tic remarks on what it finds odd in an entry (kitty's description without a
# blank, two key capabilities of one string); the entries are the terminals'
# own, so its remarks are shown only when it fails.
file(REMOVE_RECURSE "${DATABASE}")
file(MAKE_DIRECTORY "${DATABASE}")
execute_process(COMMAND "${TIC}" -x -o "${DATABASE}" "${SOURCE}" RESULT_VARIABLE status ERROR_VARIABLE remarks)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tic could not compile ${SOURCE}:\n${remarks}")
endif()
file(TOUCH "${DATABASE}.stamp")
