# How the layers and the engine's modules become libraries, and the record the layer check reads.
#
# Layers register types (components, assets, systems) from static initialisers, so a program must take
# every object file of a layer even when nothing refers to it by name: layers and engine modules are
# always linked whole. CMake refuses to mix a whole-archive link of a library with a plain one, so every
# link of a layer or a module goes through corvane_link_layers.
#
# Every target made here records which directories (or files) it owns and which of our libraries it
# links; corvane_write_layer_graph writes that record for tools/layer_check, so the graph the check
# enforces is the one the build links and the two cannot drift apart.

# An INTERFACE library (the `engine` umbrella, a header-only module) has no archive to take whole: it is
# linked plainly, and its own links carry the whole-archive feature on. It must be defined before it is
# linked here.
#
# CMake repeats a static library on the link line when it is named before a library that depends on it;
# taken whole twice, its objects would be defined twice. So the libraries are linked in an order where
# each comes before everything it depends on, whatever order the caller named them in.
function(corvane_link_layers target scope)
  corvane_dependents_first(ordered ${ARGN})
  foreach(lib ${ordered})
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "corvane_link_layers(${target}): ${lib} is no library (yet): define it before linking it")
    endif()
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} ${scope} ${lib})
    else()
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endif()
  endforeach()
  corvane_record_links(${target} ${ARGN})
endfunction()

# Every library of ours that LIB links, directly or not (from the links recorded so far).
function(corvane_link_closure out lib)
  set(closure)
  set(queue ${lib})
  while(queue)
    list(POP_FRONT queue item)
    get_property(links GLOBAL PROPERTY CORVANE_LINKS_${item})
    foreach(l ${links})
      if(NOT l IN_LIST closure)
        list(APPEND closure ${l})
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# OUT: the libraries in an order where none comes after a library that depends on it.
function(corvane_dependents_first out)
  set(remaining ${ARGN})
  list(REMOVE_DUPLICATES remaining)
  set(ordered)
  while(remaining)
    set(picked "")
    foreach(candidate ${remaining})
      set(needed FALSE)
      foreach(other ${remaining})
        if(NOT other STREQUAL candidate)
          corvane_link_closure(closure ${other})
          if(candidate IN_LIST closure)
            set(needed TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(NOT needed)
        set(picked ${candidate})
        break()
      endif()
    endforeach()
    if(picked STREQUAL "")
      message(FATAL_ERROR "libraries that link one another in a cycle: ${remaining}")
    endif()
    list(APPEND ordered ${picked})
    list(REMOVE_ITEM remaining ${picked})
  endwhile()
  set(${out} ${ordered} PARENT_SCOPE)
endfunction()

# corvane_record_links(TARGET lib...): the links of a program this configuration does not build (the
# benchmarks under asan, the fuzzer outside its preset), so that the layer check judges its files all
# the same.
function(corvane_record_links target)
  set_property(GLOBAL APPEND PROPERTY CORVANE_LINKING_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY CORVANE_LINKS_${target} ${ARGN})
endfunction()

# corvane_owns(TARGET LAYER PATH...): TARGET is the target of the files under each PATH (a directory or a
# file, relative to the source root); LAYER is engine, framework, game, app, tests, bench or tools.
function(corvane_owns target layer)
  set_property(GLOBAL APPEND PROPERTY CORVANE_OWNING_TARGETS ${target})
  set_property(GLOBAL PROPERTY CORVANE_LAYER_${target} ${layer})
  foreach(path ${ARGN})
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${path}")
    set_property(GLOBAL APPEND PROPERTY CORVANE_OWNS_${target} "${rel}")
  endforeach()
endfunction()

# Sources are globbed so that a new file in a module folder needs no CMake edit. A folder without a
# .cpp file yet gives a header-only (INTERFACE) library.
function(corvane_glob_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PRIVATE corvane_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
  endif()
endfunction()

# corvane_layer(NAME DIR LAYER [lower layers...]): one static library per layer, made of every .cpp
# under DIR.
function(corvane_layer name dir layer)
  corvane_glob_library(${name} "${dir}")
  corvane_link_layers(${name} PUBLIC ${ARGN})
  corvane_owns(${name} ${layer} "${dir}")
endfunction()

# corvane_engine_module(NAME [MODULES module...] [PUBLIC lib...] [PRIVATE lib...]): the library
# engine_NAME of every .cpp under engine/NAME. MODULES are the engine modules its files include (and
# nothing else may be included: the layer check says so); PUBLIC and PRIVATE are third-party libraries,
# PUBLIC where the module's own headers include them.
function(corvane_engine_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MODULES;PUBLIC;PRIVATE")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "corvane_engine_module(${name}): unexpected ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(dir "${CMAKE_SOURCE_DIR}/engine/${name}")
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "corvane_engine_module(${name}): no folder ${dir}")
  endif()
  set(target engine_${name})
  corvane_glob_library(${target} "${dir}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(public INTERFACE)
    set(private INTERFACE)
  else()
    set(public PUBLIC)
    set(private PRIVATE)
  endif()
  set(modules)
  foreach(m ${arg_MODULES})
    list(APPEND modules engine_${m})
  endforeach()
  corvane_link_layers(${target} ${public} ${modules})
  target_link_libraries(${target} ${public} ${arg_PUBLIC} ${private} ${arg_PRIVATE})
  corvane_owns(${target} engine "${dir}")
  set_property(GLOBAL APPEND PROPERTY CORVANE_ENGINE_MODULES ${name})
endfunction()

# Writes FILE (JSON) with each target that owns files or links ours: its layer and the paths it owns (none
# for a library such as the `engine` umbrella) and our libraries it links.
function(corvane_write_layer_graph file)
  get_property(owning GLOBAL PROPERTY CORVANE_OWNING_TARGETS)
  get_property(linking GLOBAL PROPERTY CORVANE_LINKING_TARGETS)
  set(targets ${owning} ${linking})
  list(REMOVE_DUPLICATES targets)
  get_property(modules GLOBAL PROPERTY CORVANE_ENGINE_MODULES)
  set(json "{\n  \"engine_modules\": [")
  set(sep "")
  foreach(m ${modules})
    string(APPEND json "${sep}\"${m}\"")
    set(sep ", ")
  endforeach()
  string(APPEND json "],\n  \"targets\": {")
  set(tsep "\n")
  foreach(t ${targets})
    get_property(layer GLOBAL PROPERTY CORVANE_LAYER_${t})
    get_property(owns GLOBAL PROPERTY CORVANE_OWNS_${t})
    get_property(links GLOBAL PROPERTY CORVANE_LINKS_${t})
    string(APPEND json "${tsep}    \"${t}\": {\"layer\": \"${layer}\", \"owns\": [")
    set(sep "")
    foreach(p ${owns})
      string(APPEND json "${sep}\"${p}\"")
      set(sep ", ")
    endforeach()
    string(APPEND json "], \"links\": [")
    set(sep "")
    foreach(l ${links})
      string(APPEND json "${sep}\"${l}\"")
      set(sep ", ")
    endforeach()
    string(APPEND json "]}")
    set(tsep ",\n")
  endforeach()
  string(APPEND json "\n  }\n}\n")
  file(WRITE "${file}.tmp" "${json}")
  # Rewritten only when it changes, so that a re-configure alone does not touch it.
  file(COPY_FILE "${file}.tmp" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.tmp")
endfunction()
