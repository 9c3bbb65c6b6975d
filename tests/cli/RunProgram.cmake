# Runs the program the way a user does and checks its exit status, its exact output and what
# its error stream starts with.
function(expect args status out err_start)
  execute_process(COMMAND ${CLI} ${args} RESULT_VARIABLE got_status OUTPUT_VARIABLE got_out
                  ERROR_VARIABLE got_err)
  string(LENGTH "${err_start}" n)
  string(SUBSTRING "${got_err}" 0 ${n} got_err_start)
  if(NOT got_status STREQUAL status OR NOT got_out STREQUAL out
     OR NOT got_err_start STREQUAL err_start OR (n EQUAL 0 AND NOT got_err STREQUAL ""))
    message(FATAL_ERROR "halvoren-json-cli ${args}\n"
                        "status ${got_status} (expected ${status})\n"
                        "out [${got_out}] (expected [${out}])\n"
                        "err [${got_err}] (expected to start with [${err_start}])")
  endif()
endfunction()

expect("stats;${DATA}/ab.json" 0 "Total: 7\nTotal Visible: 2\n" "")
expect("tree;${DATA}/ab.json" 0
       "0\t5\ta\tnull\t5\n1\t1\t\t1\t0\n1\t2\t\tx\t0\n1\t3\t\tTrue\t0\n1\t4\t\tnull\t0\n1\t6\t\tnull\t0\n0\t6\tb\tnull\t0\n"
       "")
expect("stats;${DATA}/array.json" 1 "" "Invalid JSON Format\n")
expect("stats" 2 "" "Usage: ")
expect("path;${DATA}/ab.json" 0 ".a\t[]\n.a[0]\t1\n.a[1]\t\"x\"\n.a[2]\ttrue\n.a[3]\tnull\n.a[4]\t{}\n.b\t{}\n" "")
expect("find;${DATA}/ab.json;X" 0 ".a[1]\n" "")

# Input without an end: a device as FILE is refused unread, standard input stops at the limit.
expect("stats;/dev/zero" 1 "" "Invalid JSON Format\nCannot open file \"/dev/zero\". Not a regular file\n")
execute_process(COMMAND ${CLI} --max-input=1M stats - INPUT_FILE /dev/zero TIMEOUT 120
                RESULT_VARIABLE got_status OUTPUT_VARIABLE got_out ERROR_VARIABLE got_err)
if(NOT got_status STREQUAL "1" OR NOT got_err STREQUAL
   "Invalid JSON Format\nstandard input is larger than 1048576 bytes (see --max-input)\n")
  message(FATAL_ERROR "standard input from /dev/zero: status ${got_status}, err [${got_err}]")
endif()
