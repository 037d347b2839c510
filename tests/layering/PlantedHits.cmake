# cmake -DCHECK=<IncludesDownward.cmake> -DROOT=<planted tree> -DEXPECTED=<list of hits> -P PlantedHits.cmake
# Runs the layering check on the planted tree: it must fail and name exactly the expected stray
# includes (one or more for each forbidden direction), and none of the allowed ones beside them.
foreach(var CHECK ROOT EXPECTED)
  if(NOT ${var})
    message(FATAL_ERROR "PlantedHits.cmake: ${var} not set")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the layering check passed the planted tree:\n${output}")
endif()
string(REGEX MATCHALL "[^\n]+: includes [^\n]+" hits "${output}")
file(STRINGS ${EXPECTED} expected)
list(SORT hits)
list(SORT expected)
set(missing ${expected})
list(REMOVE_ITEM missing ${hits})
set(unexpected ${hits})
list(REMOVE_ITEM unexpected ${expected})
if(missing OR unexpected)
  list(JOIN missing "\n  " missing)
  list(JOIN unexpected "\n  " unexpected)
  message(FATAL_ERROR "not found:\n  ${missing}\nfound beside the planted ones:\n  ${unexpected}")
endif()
list(LENGTH hits count)
message("all ${count} planted includes found")
