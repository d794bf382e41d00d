# One static library per subsystem folder: the sources directly in the folder
# form the core library (no Widgets), the sources in its "ui" sub-folder form
# the screens library on top of it. New files are picked up on the next build.
# Every link is declared: DEPS for the core library, UI_DEPS for what the
# screens library needs beyond its own core library and the platform's
# widgets.
function(pinlore_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  pinlore_glob(core_sources
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(core_sources)
    add_library(pinlore_${name} STATIC ${core_sources})
    target_include_directories(pinlore_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(pinlore_${name} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY PINLORE_LIBRARIES pinlore_${name})
    pinlore_precompile_headers(pinlore_${name})
  endif()
  pinlore_glob(ui_sources
       "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h")
  if(ui_sources)
    add_library(pinlore_${name}_ui STATIC ${ui_sources})
    target_include_directories(pinlore_${name}_ui PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/ui")
    if(TARGET pinlore_${name})
      target_link_libraries(pinlore_${name}_ui PUBLIC pinlore_${name})
    endif()
    target_link_libraries(pinlore_${name}_ui PUBLIC Qt6::Widgets ${ARG_UI_DEPS})
    # Every screens library builds on the widget half of the platform.
    if(NOT name STREQUAL "platform")
      target_link_libraries(pinlore_${name}_ui PUBLIC pinlore_platform_ui)
    endif()
    set_property(GLOBAL APPEND PROPERTY PINLORE_LIBRARIES pinlore_${name}_ui)
    pinlore_precompile_headers(pinlore_${name}_ui WIDGETS)
  endif()
endfunction()

# The Qt and standard headers nearly every source of a library or test
# program includes, parsed once per target instead of once per source (a
# source then compiles in about half the time). Only for targets of several
# sources; -DPINLORE_PCH=OFF builds without them (to see that each source
# includes what it uses).
set(PINLORE_PCH_STANDARD <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional>
    <set> <string> <utility> <vector>)
set(PINLORE_PCH_CORE <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QList> <QObject> <QPointer> <QRegularExpression> <QString> <QStringList> <QTimer> <QUrl>
    <QVariant>)
set(PINLORE_PCH_WIDGETS <QApplication> <QColor> <QHBoxLayout> <QImage> <QLabel> <QPainter> <QPushButton>
    <QVBoxLayout> <QWidget>)
function(pinlore_precompile_headers target)
  cmake_parse_arguments(ARG "WIDGETS;GTEST" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources source_count)
  if(NOT PINLORE_PCH OR source_count LESS 3)
    return()
  endif()
  set(headers ${PINLORE_PCH_STANDARD} ${PINLORE_PCH_CORE})
  if(ARG_WIDGETS)
    list(APPEND headers ${PINLORE_PCH_WIDGETS})
  endif()
  if(ARG_GTEST)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:" )
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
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

# The libraries form a tree: no library reaches itself through its links.
# Checked once every target is declared, so that a link added in the wrong
# direction fails at configure time, naming the cycle, instead of linking by
# chance of the order.
function(pinlore_check_library_graph)
  set_property(GLOBAL PROPERTY _PINLORE_GRAPH_DONE "")
  foreach(target ${ARGN})
    _pinlore_graph_visit(${target} "")
  endforeach()
endfunction()

function(_pinlore_graph_visit target path)
  if(target IN_LIST path)
    list(APPEND path ${target})
    list(JOIN path " -> " chain)
    message(FATAL_ERROR "The library graph has a cycle: ${chain}")
  endif()
  get_property(done GLOBAL PROPERTY _PINLORE_GRAPH_DONE)
  if(target IN_LIST done)
    return()
  endif()
  list(APPEND path ${target})
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(dep IN LISTS links interface_links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
    if(dep MATCHES "^pinlore_" AND TARGET ${dep})
      _pinlore_graph_visit(${dep} "${path}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY _PINLORE_GRAPH_DONE ${target})
endfunction()
