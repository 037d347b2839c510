# cmake -DROOT=<source tree> -P IncludesDownward.cmake
# Fails when a folder includes a header of a folder above it or beside it: decoder/ and displays/
# include nothing of ui/ nor of each other; widgets/ nothing of ui/, decoder/, displays/; board/
# nothing of those nor of widgets/; platform/ nothing of the folders above it; codeprobe/ nothing
# of the program.
# An include counts whether it names the folder ("ui/fmMain.h") or only the header's file name
# ("fmMain.h", found through an include path) of a header that is not in the including file's
# own folder. Every hit is printed as "<file>:<line>: includes <header> from <folder>/".
if(NOT ROOT)
  message(FATAL_ERROR "IncludesDownward.cmake: ROOT not set")
endif()

# Rules "<folder>:<folders it may not include, separated by commas>" (a ";" would split a rule).
set(RULES
    "decoder:ui,displays" "displays:ui,decoder" "widgets:ui,decoder,displays"
    "board:ui,widgets,decoder,displays" "platform:ui,decoder,displays,widgets,board"
    "codeprobe:ui,decoder,displays,widgets,board,platform")

set(hits 0)
foreach(rule IN LISTS RULES)
  string(REGEX REPLACE "[:,]" ";" rule "${rule}")
  list(POP_FRONT rule folder)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${ROOT}
       ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  list(SORT sources)
  foreach(source IN LISTS sources)
    get_filename_component(own ${ROOT}/${source} DIRECTORY)
    # One list item per line (list separators and brackets neutralised, empty lines kept).
    file(READ ${ROOT}/${source} text)
    string(REGEX REPLACE "[][;]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
        continue()
      endif()
      set(header ${CMAKE_MATCH_1})
      foreach(above IN LISTS rule)
        if(header MATCHES "^${above}/" OR (NOT header MATCHES "/" AND NOT EXISTS ${own}/${header}
                                          AND EXISTS ${ROOT}/${above}/${header}))
          message("${source}:${number}: includes ${header} from ${above}/")
          math(EXPR hits "${hits} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(hits GREATER 0)
  message(FATAL_ERROR "${hits} include(s) against the layering")
endif()
