# One static library per subsystem folder: the sources directly in the folder
# form the core library (no Widgets), the sources in its "ui" sub-folder form
# the screens library on top of it. New files are picked up on the next build.
function(pinlore_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  file(GLOB core_sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(core_sources)
    add_library(pinlore_${name} STATIC ${core_sources})
    target_include_directories(pinlore_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(pinlore_${name} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY PINLORE_LIBRARIES pinlore_${name})
  endif()
  file(GLOB ui_sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h")
  if(ui_sources)
    add_library(pinlore_${name}_ui STATIC ${ui_sources})
    target_include_directories(pinlore_${name}_ui PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/ui")
    if(TARGET pinlore_${name})
      target_link_libraries(pinlore_${name}_ui PUBLIC pinlore_${name})
    endif()
    target_link_libraries(pinlore_${name}_ui PUBLIC Qt6::Widgets ${ARG_UI_DEPS})
    # Every screens library builds on the widget half of the platform.
    if(NOT name STREQUAL "platform" AND TARGET pinlore_platform_ui)
      target_link_libraries(pinlore_${name}_ui PUBLIC pinlore_platform_ui)
    endif()
    # ... and on the screens of the subsystems it builds on (those defined
    # before it).
    foreach(dep ${ARG_DEPS})
      if(TARGET ${dep}_ui)
        target_link_libraries(pinlore_${name}_ui PUBLIC ${dep}_ui)
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY PINLORE_LIBRARIES pinlore_${name}_ui)
  endif()
endfunction()

# Links every library of a subsystem that exists, so callers need not know
# which subsystems have screens yet.
function(pinlore_link_if_present target)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()
