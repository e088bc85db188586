# The last test of a CTest run (cmake -DROOT=DIR -P SweepTemp.cmake): empties the tests' temporary
# root of what test processes left when they did not end by themselves (a crash, a time-out's kill).
# A test binary's own folder, lextest-PID-*, is kept while that process still runs: another CTest run
# in the same build folder may be using it.
file(GLOB entries LIST_DIRECTORIES true "${ROOT}/*" "${ROOT}/.*")
set(swept 0)
foreach(e ${entries})
  get_filename_component(name ${e} NAME)
  if(name MATCHES "^lextest-([0-9]+)-" AND EXISTS /proc/${CMAKE_MATCH_1})
    continue()
  endif()
  file(REMOVE_RECURSE ${e})
  math(EXPR swept "${swept} + 1")
endforeach()
message("tests' temporary folder ${ROOT}: removed ${swept} entries left behind")
