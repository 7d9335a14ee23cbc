# Layers register types (components, assets, systems) from static initialisers, so a program must take
# every object file of a layer even when nothing refers to it by name: layers are always linked whole.
# CMake refuses to mix a whole-archive link of a library with a plain one, so every link of a layer
# goes through corvane_link_layers.
function(corvane_link_layers target scope)
  foreach(lib ${ARGN})
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# corvane_layer(NAME DIR [lower layers...]): one static library per layer, made of every .cpp under DIR.
# Sources are globbed so that a new file in a module folder needs no CMake edit.
function(corvane_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE corvane_warnings)
  corvane_link_layers(${name} PUBLIC ${ARGN})
endfunction()
