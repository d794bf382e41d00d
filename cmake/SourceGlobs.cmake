# Source lists found by globbing, picked up again when a file is added to or
# removed from a globbed folder, at no cost to a build where none was.
#
# file(GLOB ... CONFIGURE_DEPENDS) starts CMake at every build to glob again,
# which on a busy machine costs a no-op build (and the run command) a good
# part of a second. Here a folder's time stamp, which changes when an entry
# is added, removed or renamed, is what the build watches: only when one
# changed does a check glob again, and only when a list differs does the
# build configure again. (An editor's swap file changes the folder too; the
# check then finds the same lists and nothing more happens.)
#
#   pinlore_glob(<var> [RECURSE] [LIST_DIRECTORIES true|false] <globbing expressions>...)
#
# as file(GLOB) or, with RECURSE, file(GLOB_RECURSE). pinlore_watch_globs()
# comes once, after every glob of the project.

define_property(GLOBAL PROPERTY PINLORE_GLOB_CHECKS
  BRIEF_DOCS "CMake code that globs each list again and compares it with its configured value")
define_property(GLOBAL PROPERTY PINLORE_GLOB_FOLDERS BRIEF_DOCS "The folders the globs read")

function(pinlore_glob out)
  cmake_parse_arguments(ARG "RECURSE" "LIST_DIRECTORIES" "" ${ARGN})
  set(mode GLOB)
  set(options "")
  if(ARG_RECURSE)
    set(mode GLOB_RECURSE)
  endif()
  if(DEFINED ARG_LIST_DIRECTORIES)
    set(options LIST_DIRECTORIES ${ARG_LIST_DIRECTORIES})
  endif()
  file(${mode} found ${options} ${ARG_UNPARSED_ARGUMENTS})
  set(${out} "${found}" PARENT_SCOPE)

  # The folder of each expression, or the nearest one above it that exists:
  # the folder's making changes that one.
  set(folders "")
  foreach(expression ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(folder "${expression}" DIRECTORY)
    while(NOT IS_DIRECTORY "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    list(APPEND folders "${folder}")
  endforeach()
  # A recursive glob also reads every folder below; a folder added there
  # shows in the check's list, so the configure it leads to watches it too.
  set(check_options ${options})
  if(ARG_RECURSE)
    foreach(folder ${folders})
      file(GLOB_RECURSE below LIST_DIRECTORIES true "${folder}/*")
      foreach(entry ${below})
        if(IS_DIRECTORY "${entry}")
          list(APPEND folders "${entry}")
        endif()
      endforeach()
    endforeach()
    set(check_options LIST_DIRECTORIES true)
    file(GLOB_RECURSE found ${check_options} ${ARG_UNPARSED_ARGUMENTS})
  endif()
  set_property(GLOBAL APPEND PROPERTY PINLORE_GLOB_FOLDERS ${folders})

  set(expressions "")
  foreach(expression ${ARG_UNPARSED_ARGUMENTS})
    string(APPEND expressions " [==[${expression}]==]")
  endforeach()
  string(JOIN " " check_options ${check_options})
  string(CONCAT check "file(${mode} found ${check_options}${expressions})\n"
    "if(NOT found STREQUAL [==[${found}]==])\n  set(changed TRUE)\nendif()\n")
  set_property(GLOBAL APPEND_STRING PROPERTY PINLORE_GLOB_CHECKS "${check}")
endfunction()

# The check: a step that build.ninja depends on, run only when a globbed
# folder changed; it touches its stamp (and so has CMake configure again)
# only when a list differs.
function(pinlore_watch_globs)
  get_property(checks GLOBAL PROPERTY PINLORE_GLOB_CHECKS)
  get_property(folders GLOBAL PROPERTY PINLORE_GLOB_FOLDERS)
  list(REMOVE_DUPLICATES folders)
  set(script "${CMAKE_BINARY_DIR}/CMakeFiles/pinlore-globs.cmake")
  set(stamp "${CMAKE_BINARY_DIR}/CMakeFiles/pinlore-globs.stamp")
  file(WRITE "${script}" "# Written by cmake/SourceGlobs.cmake at configure time.\nset(changed FALSE)\n${checks}"
    "if(changed)\n  file(TOUCH [==[${stamp}]==])\nendif()\n")
  if(NOT EXISTS "${stamp}")
    file(TOUCH "${stamp}")
  endif()
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -P "${script}"
    DEPENDS ${folders}
    COMMENT "Looking for added or removed source files")
  add_custom_target(pinlore_globs ALL DEPENDS "${stamp}")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${stamp}")
endfunction()
