# The code that runs before the first paint, side by side in the program.
#
# Each function gets a section of its own, and gold lays out the sections
# named in cmake/startup.order (written by scripts/startup-order.sh) first.
# Start-up then touches a few pages of the program instead of pages all
# over it, which the kernel keeps mapped. Where gold is missing, or in the
# sanitizer builds, the program is linked in the usual order.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT (PINLORE_SANITIZE OR PINLORE_TSAN OR PINLORE_FUZZ))
  find_program(PINLORE_GOLD_LINKER ld.gold)
  if(PINLORE_GOLD_LINKER)
    set(PINLORE_STARTUP_ORDER "${CMAKE_SOURCE_DIR}/cmake/startup.order")
    add_compile_options(-ffunction-sections)
  endif()
endif()

function(pinlore_order_startup target)
  if(PINLORE_STARTUP_ORDER AND EXISTS "${PINLORE_STARTUP_ORDER}")
    target_link_options(${target} PRIVATE -fuse-ld=gold "LINKER:--section-ordering-file=${PINLORE_STARTUP_ORDER}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PINLORE_STARTUP_ORDER}")
  endif()
endfunction()
